// The design's undo history: steps made from label changes, their names, merging and restoring.
#include "app/DesignHistory.h"

#include "render/AACtrls/AALabel.h"

#include <QRegularExpression>
#include <cstring>
#include <QTimer>
#include <QUndoCommand>

// One step: the design before and after. Merging keeps the first "before" and takes the newest
// "after"; a step that ends where it began is dropped.
class TDesignStep : public QUndoCommand {
public:
    TDesignStep(TDesignHistory& History, TDesignState Before, TDesignState After, const QString& Name,
                std::string Path, bool JoinsBelow, qint64 At)
        : QUndoCommand(Name), FHistory(History), FBefore(std::move(Before)), FAfter(std::move(After)),
          FPath(std::move(Path)), FJoinsBelow(JoinsBelow), FAt(At) {}

    int id() const override { return FPath.empty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* Other) override {
        const auto* Next = static_cast<const TDesignStep*>(Other);
        if (!Next->FJoinsBelow || Next->FPath != FPath || Next->FAt - FAt > FHistory.MergeWindowMs) return false;
        FAfter = Next->FAfter;
        FAt = Next->FAt;
        if (FAfter == FBefore) setObsolete(true);
        return true;
    }
    void undo() override { FHistory.Restore(FBefore); }
    void redo() override {
        // The first redo is the push: the label already shows the new design.
        if (FPushed) FHistory.Restore(FAfter);
        FPushed = true;
    }

private:
    TDesignHistory& FHistory;
    TDesignState FBefore, FAfter;
    std::string FPath; // the one setting a mergeable step changed; empty: never merges
    bool FJoinsBelow;  // false after a barrier (a save, a command, an undo): starts a step of its own
    qint64 FAt;
    bool FPushed = false;
};

TDesignHistory::TDesignHistory(TAALabel& Label, QObject* Parent) : QObject(Parent), FLabel(Label) {
    setObjectName("DesignHistory");
    FStack.setObjectName("UndoStack");
    // Steps share their pictures, but a long session of new pictures would keep every one of them.
    FStack.setUndoLimit(UndoLimit);
    FClock.start();
    connect(&FLabel, &TAAGraphicControl::DesignChanged, this, &TDesignHistory::LabelChanged);
    connect(&FStack, &QUndoStack::cleanChanged, this, [this](bool Clean) { emit ModifiedChanged(!Clean); });
}

TDesignHistory::~TDesignHistory() {
    // The commands restore through this object; they go before it.
    FStarted = false;
    FStack.clear();
}

void TDesignHistory::Start() {
    FStack.clear();
    FCommitted = TDesignState::Capture(FLabel);
    FPending = false;
    FMergeBarrier = true;
    FStarted = true;
    FStack.setClean();
    emit ModifiedChanged(false);
}

void TDesignHistory::LabelChanged() {
    if (!FStarted || FRestoring || FPending) return;
    FPending = true;
    // The end of the event that made the change: every write of one user action is one step.
    if (FStepDepth == 0) QTimer::singleShot(0, this, [this] { Flush(); });
}

void TDesignHistory::Flush() {
    if (FPending && FStepDepth == 0) Commit({}, true);
}

void TDesignHistory::Commit(const QString& Name, bool Mergeable) {
    FPending = false;
    if (!FStarted) return;
    TDesignState Now = TDesignState::Capture(FLabel);
    const std::vector<std::string> Changed = FCommitted.Differences(Now);
    if (Changed.empty()) return;
    // Only an unnamed change of one setting merges, and only into the step right below it.
    const std::string Key = Mergeable && Name.isEmpty() && Changed.size() == 1 ? Changed[0] : std::string();
    auto* Step = new TDesignStep(*this, FCommitted, Now, Name.isEmpty() ? ShownStepName(Changed) : Name, Key,
                                 !FMergeBarrier, FClock.elapsed());
    FCommitted = std::move(Now);
    FMergeBarrier = Key.empty();
    FStack.push(Step);
}

void TDesignHistory::SetClean() {
    Flush();
    FStack.setClean();
    FMergeBarrier = true;
}

bool TDesignHistory::IsModified() {
    Flush();
    return !FStack.isClean();
}

void TDesignHistory::Restore(const TDesignState& State) {
    if (!FStarted) return;
    FRestoring = true;
    FMergeBarrier = true;
    const bool CaptionChanged = FLabel.Caption() != State.Caption();
    try {
        State.ApplyTo(FLabel);
        if (OnRestored) OnRestored(CaptionChanged);
    } catch (const std::exception& E) {
        if (OnError) OnError(QString::fromUtf8(E.what()));
    }
    // What the label shows now (and what the controls wrote back while showing it) is no new step.
    FCommitted = TDesignState::Capture(FLabel);
    FPending = false;
    FRestoring = false;
}

TDesignHistory::TStep::TStep(TDesignHistory* History, QString Name) : FHistory(History) {
    if (!FHistory) return;
    if (FHistory->FStepDepth++ == 0) {
        if (FHistory->FPending) FHistory->Commit({}, true);
        FHistory->FStepName = std::move(Name);
    }
}

TDesignHistory::TStep::~TStep() {
    if (!FHistory || --FHistory->FStepDepth > 0) return;
    FHistory->Commit(FHistory->FStepName, false);
    FHistory->FMergeBarrier = true;
}

QString TDesignHistory::ShownStepName(const std::vector<std::string>& Paths) {
    // The names StepName can give, for the translation catalogue.
    [[maybe_unused]] static const char* const Shown[] = {
        QT_TR_NOOP("Text"), QT_TR_NOOP("Style"), QT_TR_NOOP("Size"), QT_TR_NOOP("Text Color"),
        QT_TR_NOOP("Character Set"), QT_TR_NOOP("Font Style"), QT_TR_NOOP("Background Color"),
        QT_TR_NOOP("Background Picture"), QT_TR_NOOP("Background Mode"), QT_TR_NOOP("Alpha"),
        QT_TR_NOOP("Texture Picture"), QT_TR_NOOP("Gradient"), QT_TR_NOOP("Gradient Style"),
        QT_TR_NOOP("Gradient Start Color"), QT_TR_NOOP("Gradient End Color"), QT_TR_NOOP("Change"),
        QT_TR_NOOP("Settings"), QT_TR_NOOP("Font"), QT_TR_NOOP("Alignment"), QT_TR_NOOP("Angle"),
        QT_TR_NOOP("Blur"), QT_TR_NOOP("Horz Mirror"), QT_TR_NOOP("Noise"), QT_TR_NOOP("Outline"),
        QT_TR_NOOP("Shadow Alpha"), QT_TR_NOOP("Shadow Blur"), QT_TR_NOOP("Shadow Color"), QT_TR_NOOP("Shadow"),
        QT_TR_NOOP("Shadow Offset X"), QT_TR_NOOP("Shadow Offset Y"), QT_TR_NOOP("Spray"), QT_TR_NOOP("Texture"),
        QT_TR_NOOP("Texture Mode"), QT_TR_NOOP("Vert Mirror"), QT_TR_NOOP("Layout"), QT_TR_NOOP("Quality"),
        QT_TR_NOOP("Transparent")};
    [[maybe_unused]] static const char* const LayerStyles[] = {
        QT_TR_NOOP("Stroke"), QT_TR_NOOP("Stroke Width"), QT_TR_NOOP("Stroke Color"), QT_TR_NOOP("Stroke Alpha"),
        QT_TR_NOOP("Second Stroke"), QT_TR_NOOP("Second Stroke Width"), QT_TR_NOOP("Second Stroke Color"),
        QT_TR_NOOP("Second Stroke Alpha"), QT_TR_NOOP("Glow"), QT_TR_NOOP("Glow Size"), QT_TR_NOOP("Glow Color"),
        QT_TR_NOOP("Glow Alpha"), QT_TR_NOOP("Inner Shadow"), QT_TR_NOOP("Inner Shadow Offset X"),
        QT_TR_NOOP("Inner Shadow Offset Y"), QT_TR_NOOP("Inner Shadow Blur"), QT_TR_NOOP("Inner Shadow Color"),
        QT_TR_NOOP("Inner Shadow Alpha"), QT_TR_NOOP("Bevel"), QT_TR_NOOP("Bevel Depth"), QT_TR_NOOP("Bevel Size"),
        QT_TR_NOOP("Bevel Angle"), QT_TR_NOOP("Bevel Highlight"), QT_TR_NOOP("Bevel Shadow Color")};
    return tr(StepName(Paths).toUtf8().constData());
}

QString TDesignHistory::StepName(const std::vector<std::string>& Paths) {
    static const std::pair<const char*, const char*> Names[] = {
        {"Caption", "Text"},
        {"Font.Name", "Style"},
        {"Font.Height", "Size"},
        {"Font.Color", "Text Color"},
        {"Font.Charset", "Character Set"},
        {"Font.Style", "Font Style"},
        {"Effect.BackColor", "Background Color"},
        {"Effect.BackGround", "Background Picture"},
        {"Effect.BackGroundMode", "Background Mode"},
        {"Effect.FontEffect.Alpha", "Alpha"},
        {"Effect.FontEffect.Texture.Picture", "Texture Picture"},
        {"Effect.FontEffect.Gradual.Enabled", "Gradient"},
        {"Effect.FontEffect.Gradual.Style", "Gradient Style"},
        {"Effect.FontEffect.Gradual.StartColor", "Gradient Start Color"},
        {"Effect.FontEffect.Gradual.EndColor", "Gradient End Color"},
    };
    if (Paths.empty()) return "Change";
    if (Paths.size() == 1) {
        for (const auto& [Path, Name] : Names)
            if (Paths[0] == Path) return Name;
        // "Effect.FontEffect.Shadow.OffsetX" -> "Shadow Offset X"; a group's switch is the group.
        QString P = QString::fromStdString(Paths[0]);
        for (const char* Prefix : {"Effect.FontEffect.", "Effect.", "Font."})
            if (P.startsWith(Prefix)) {
                P = P.mid(int(std::strlen(Prefix)));
                break;
            }
        if (P.endsWith(".Enabled")) P.chop(8);
        P.replace('.', ' ');
        static const QRegularExpression Words("([a-z])([A-Z])");
        P.replace(Words, "\\1 \\2");
        if (P.startsWith("Stroke2")) P.replace(0, 7, "Second Stroke");
        return P;
    }
    // Several settings of one group (the shadow, the gradient, the texture) are that group.
    QString Group;
    for (const std::string& Path : Paths) {
        const QString P = QString::fromStdString(Path);
        const int Dot = P.lastIndexOf('.');
        const QString Parent = Dot > 0 ? P.left(Dot) : P;
        if (!Group.isEmpty() && Group != Parent) return "Settings";
        Group = Parent;
    }
    const QString Last = Group.section('.', -1);
    if (Last == "Gradual") return "Gradient";
    if (Last == "Font") return "Font";
    if (Last == "Stroke2") return "Second Stroke";
    if (Last == "InnerShadow") return "Inner Shadow";
    return Last == "FontEffect" || Last == "Effect" ? "Settings" : Last;
}
