// FUpdating for the length of a scope: set on entry, the previous state back however the scope ends,
// so that a failing script call never leaves the window deaf to its own controls.
#pragma once

class TUpdatingScope {
public:
    explicit TUpdatingScope(bool& Flag) : FFlag(Flag), FPrevious(Flag) { FFlag = true; }
    ~TUpdatingScope() { FFlag = FPrevious; }
    TUpdatingScope(const TUpdatingScope&) = delete;
    TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
    bool& FFlag;
    bool FPrevious;
};
