// Capturing, comparing and applying a label's whole design.
#include "render/AAEngine/DesignState.h"

#include "render/AAEngine/AALabelEngine.h"

#include <algorithm>

namespace {
// A prefix test: rfind with position 0 can match only at the start of the path. The caption is not
// covered by a path here; TDesignState holds it separately.
bool IsDesignPath(const TPropInfo& Info) {
    const std::string& P = Info.Path;
    return (P.rfind("Font.", 0) == 0 && P != "Font.Size") || P.rfind("Effect.", 0) == 0;
}
} // namespace

const std::vector<std::string>& TDesignState::ValuePaths() {
    // Built once on first use and then fixed. FValues is indexed by this order, so a state
    // captured earlier still lines up when it is written or compared later.
    static const std::vector<std::string> Paths = [] {
        std::vector<std::string> R;
        for (const TPropInfo& Info : LabelProperties())
            if (IsDesignPath(Info) && Info.Kind != TPropKind::pkPicture) R.push_back(Info.Path);
        // Switches last: a sub-effect is complete before it is turned on.
        std::stable_partition(R.begin(), R.end(), [](const std::string& P) {
            // True puts a path in the front group, and stable_partition keeps table order inside
            // both groups. The length test comes first because P.size() - 8 would wrap round for a
            // shorter path.
            return P.size() < 8 || P.compare(P.size() - 8, 8, ".Enabled") != 0;
        });
        return R;
    }();
    return Paths;
}

const std::vector<std::string>& TDesignState::PicturePaths() {
    static const std::vector<std::string> Paths = [] {
        std::vector<std::string> R;
        for (const TPropInfo& Info : LabelProperties())
            if (IsDesignPath(Info) && Info.Kind == TPropKind::pkPicture) R.push_back(Info.Path);
        return R;
    }();
    return Paths;
}

TDesignState TDesignState::Capture(const TAALabelEngine& Label) {
    TDesignState S;
    S.FCaption = Label.Caption();
    for (const std::string& Path : ValuePaths())
        S.FValues.push_back(GetLabelProperty(Label, Path));
    for (const std::string& Path : PicturePaths()) {
        const TPicture& P = GetLabelPicture(Label, Path);
        // The state shares ownership of the graphic instead of copying its pixels; an empty
        // picture is stored as null.
        S.FPictures.push_back(P.Empty() ? nullptr : P.Graphic());
    }
    return S;
}

// Call it between BeginUpdate() and EndUpdate(); otherwise the setters could render half-written
// designs one after another.
void TDesignState::Write(TAALabelEngine& Label) const {
    for (std::size_t I = 0; I < FValues.size(); ++I)
        SetLabelProperty(Label, ValuePaths()[I], FValues[I]);
    for (std::size_t I = 0; I < FPictures.size(); ++I) {
        const TPicture& Held = GetLabelPicture(Label, PicturePaths()[I]);
        // Compared by pointer, so a picture the label already holds is not set again. A null entry
        // writes an empty TPicture, which clears the one held.
        if ((Held.Empty() ? nullptr : Held.Graphic()) == FPictures[I]) continue;
        TPicture P;
        if (FPictures[I]) P.SetGraphic(FPictures[I]);
        SetLabelPicture(Label, PicturePaths()[I], P);
    }
    if (Label.Caption() != FCaption) Label.SetCaption(FCaption);
}

void TDesignState::Transaction(TAALabelEngine& Label, const std::function<void()>& Write) {
    // Captured before BeginUpdate(), so a failure here leaves no update open.
    const TDesignState Before = Capture(Label);
    Label.BeginUpdate();
    try {
        Write();
    } catch (...) {
        // The old design goes back while the update is still open, so the mixed state is never
        // rendered.
        Before.Write(Label);
        Label.EndUpdate(); // the design it had renders as it did
        throw;
    }
    try {
        Label.EndUpdate(); // the one render
    } catch (...) {
        // EndUpdate() lowered the count before its render threw, so the restore needs an update of
        // its own. Inside a caller's outer update the count only goes from 2 to 1: nothing renders
        // here, and a render failure surfaces at the outer EndUpdate(), beyond this rollback.
        Label.BeginUpdate();
        Before.Write(Label);
        Label.EndUpdate();
        throw;
    }
}

void TDesignState::ApplyTo(TAALabelEngine& Label) const {
    Transaction(Label, [&] { Write(Label); });
}

std::vector<std::string> TDesignState::Differences(const TDesignState& Other) const {
    std::vector<std::string> R;
    if (FCaption != Other.FCaption) R.push_back("Caption");
    for (std::size_t I = 0; I < FValues.size() && I < Other.FValues.size(); ++I)
        if (FValues[I] != Other.FValues[I]) R.push_back(ValuePaths()[I]);
    // Pictures differ when their pointers differ, so the same image loaded twice counts as a
    // change.
    for (std::size_t I = 0; I < FPictures.size() && I < Other.FPictures.size(); ++I)
        if (FPictures[I] != Other.FPictures[I]) R.push_back(PicturePaths()[I]);
    return R;
}

const TPropValue& TDesignState::Value(const std::string& Path) const {
    // Static, so the returned reference stays valid when the path is unknown. A reference into
    // FValues lasts only as long as this state.
    static const TPropValue None;
    const auto& Paths = ValuePaths();
    const auto At = std::find(Paths.begin(), Paths.end(), Path);
    // The size check matters for a default-constructed state, whose lists are empty although the
    // path is known.
    return At == Paths.end() || std::size_t(At - Paths.begin()) >= FValues.size() ? None
                                                                                  : FValues[std::size_t(At - Paths.begin())];
}

const std::shared_ptr<const TGraphic>& TDesignState::Picture(const std::string& Path) const {
    // Null is returned both for an unknown path and for a design without that picture.
    static const std::shared_ptr<const TGraphic> None;
    const auto& Paths = PicturePaths();
    const auto At = std::find(Paths.begin(), Paths.end(), Path);
    return At == Paths.end() || std::size_t(At - Paths.begin()) >= FPictures.size()
               ? None
               : FPictures[std::size_t(At - Paths.begin())];
}
