// The assignable base of objects that copy their settings from one another (parameter objects,
// masks, blenders). Assigning between unrelated classes is an error the user can read.
#pragma once

#include "platform/Types.h"

#include <string>

class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    // Copies what this class understands of Source; the default hands over to Source.AssignTo,
    // whose default fails with EConvertError ("Cannot assign a TX to a TY.").
    virtual void Assign(const TPersistent& Source);
    virtual const char* ClassName() const { return "TPersistent"; }

protected:
    virtual void AssignTo(TPersistent& Dest) const;
};
