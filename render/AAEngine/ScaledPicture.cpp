// The print-size copy of a label.
#include "render/AAEngine/ScaledPicture.h"
#include "render/AAEngine/ScaledCopy.h"

std::unique_ptr<TAALabelEngine> ScaledEngine(TAALabelEngine& Source, double Scale) {
    return ScaledCopy<TAALabelEngine>(Source, Scale);
}
