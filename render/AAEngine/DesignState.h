// TDesignState: everything that makes the picture of a label (its caption, font, every effect
// setting and the two pictures), captured as values, compared, and put back in one go. The undo
// history keeps one per step; documents are checked and applied through the same set of paths.
#pragma once

#include "platform/Picture.h"
#include "render/AAEngine/LabelProperties.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAALabelEngine;

class TDesignState {
public:
    // The value paths of a design in property-table order (Font.*, Effect.* without the pictures;
    // Font.Size is left out, it is Font.Height seen another way), and the picture paths.
    static const std::vector<std::string>& ValuePaths();
    static const std::vector<std::string>& PicturePaths();

    static TDesignState Capture(const TAALabelEngine& Label);
    // Writes the whole design with one render at the end. When a value or the render fails (a
    // memory limit), the label goes back to what it showed and the error goes on.
    void ApplyTo(TAALabelEngine& Label) const;

    // Runs Write (which changes the label's design) as one change with one render at the end; when
    // Write or the render fails, the label goes back to the design it had and the error goes on.
    static void Transaction(TAALabelEngine& Label, const std::function<void()>& Write);

    // The paths whose values differ ("Caption" for the text), in table order.
    std::vector<std::string> Differences(const TDesignState& Other) const;
    bool operator==(const TDesignState& Other) const { return Differences(Other).empty(); }

    const std::u16string& Caption() const { return FCaption; }
    const TPropValue& Value(const std::string& Path) const;
    const std::shared_ptr<const TGraphic>& Picture(const std::string& Path) const;

private:
    void Write(TAALabelEngine& Label) const;
    std::u16string FCaption;
    std::vector<TPropValue> FValues;                        // by ValuePaths()
    std::vector<std::shared_ptr<const TGraphic>> FPictures; // by PicturePaths(); null: none
};
