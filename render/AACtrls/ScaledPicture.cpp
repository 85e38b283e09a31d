// The print-size copy of a label as a widget (the designer's print preview keeps one).
#include "render/AACtrls/AALabel.h"
#include "render/AAEngine/ScaledPicture.h"

#include "render/AAEngine/ScaledCopy.h"

std::unique_ptr<TAALabel> ScaledLabel(TAALabel& Source, double Scale) {
    return ScaledCopy<TAALabel>(Source, Scale);
}
