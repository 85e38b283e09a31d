// The print-size copy of a label.
#include "render/AAEngine/ScaledPicture.h"
#include "render/AAEngine/ScaledCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::unique_ptr<TAALabelEngine> ScaledEngine(TAALabelEngine& Source, double Scale) {
    return ScaledCopy<TAALabelEngine>(Source, Scale);
}

TBitmap24 SmallPicture(const TAALabelEngine& Source, const std::function<void(TAALabelEngine&)>& Change,
                       int TextHeight) {
    TAALabelEngine Look;
    Look.BeginUpdate(); // drawn only at the small size
    TDesignState::Capture(Source).ApplyTo(Look);
    if (Change) Change(Look);
    // The picture then takes its size from the text instead of Source's fixed bounds.
    Look.SetAutoSize(true);
    // Font heights may be negative, hence the absolute value; the lower bound of 1 prevents
    // division by zero. Height -133 with TextHeight 40 gives a scale of about 0.3.
    const int Height = std::max(1, std::abs(Look.Font().Height));
    const double Scale = std::min(1.0, double(std::max(1, TextHeight)) / Height);
    std::unique_ptr<TAALabelEngine> Small = ScaledEngine(Look, Scale);
    Small->Paint();
    return Small->GetBitmap().Clone();
}
