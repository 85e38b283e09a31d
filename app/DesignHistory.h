// TDesignHistory: the undo history of the design shown by the preview label. It watches the label:
// whatever changed it (a control, a script, a pick in a panel, a document) becomes one step at the
// end of the event that made the change, named after what changed ("Shadow Blur") or after the
// command that made it ("Open fudaole.sym"). Consecutive changes of one setting within a short
// while (a spin box held down, digits typed) merge into one step. Undo and redo put the whole
// design back (text, font, every effect value, the pictures), so the picture is the same pixel for
// pixel. The clean state of the stack is the saved document: the modified mark follows it.
#pragma once

#include "render/AACtrls/DesignState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <string>
#include <vector>

class TAALabel;

class TDesignHistory : public QObject {
    Q_OBJECT
public:
    TDesignHistory(TAALabel& Label, QObject* Parent = nullptr);
    ~TDesignHistory() override;

    QUndoStack& Stack() { return FStack; }
    TAALabel& Label() const { return FLabel; }

    // The label's design as it is now is the first state: no steps, not modified.
    void Start();
    bool Started() const { return FStarted; }
    // Makes a change the label reported but not yet turned into a step into one now (before a
    // save, a prompt, a test's look at the stack).
    void Flush();
    // The design as it is now is the saved one.
    void SetClean();
    bool IsModified();
    // The design the last step left (the state undo would go back from).
    const TDesignState& Committed() const { return FCommitted; }

    // Everything a command changes inside this scope is one step with the command's name, never
    // merged with others; a change pending from before the scope is a step of its own.
    class TStep {
    public:
        TStep(TDesignHistory* History, QString Name);
        ~TStep();
        TStep(const TStep&) = delete;
        TStep& operator=(const TStep&) = delete;

    private:
        TDesignHistory* FHistory;
    };

    // The oldest steps go beyond this many.
    static constexpr int UndoLimit = 500;
    // How close in time two changes of one setting must be to merge (milliseconds).
    int MergeWindowMs = 1000;
    // Runs after undo or redo has put a design back: the controls show the label's values again.
    std::function<void(bool CaptionChanged)> OnRestored;
    // An undo or redo that could not be applied (the label refused the design) is reported here.
    std::function<void(const QString&)> OnError;

    // The step's name for a change of these paths ("Caption" for the text).
    // StepName in the user's language.
    static QString ShownStepName(const std::vector<std::string>& Paths);
    static QString StepName(const std::vector<std::string>& Paths);

signals:
    void ModifiedChanged(bool Modified);

private:
    friend class TDesignStep;
    void LabelChanged();
    void Commit(const QString& Name, bool Mergeable);
    void Restore(const TDesignState& State);

    TAALabel& FLabel;
    QUndoStack FStack;
    TDesignState FCommitted;
    QElapsedTimer FClock;
    bool FStarted = false;
    bool FPending = false;
    bool FRestoring = false;
    bool FMergeBarrier = true; // the next step may not merge into the one below it
    int FStepDepth = 0;
    QString FStepName;
};
