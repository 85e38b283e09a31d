// Default assignment between persistent objects: refuse with a readable conversion error.
#include "platform/Persistent.h"

void TPersistent::Assign(const TPersistent& Source) {
    Source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& Dest) const {
    throw EConvertError(std::string("Cannot assign a ") + ClassName() + " to a " + Dest.ClassName() + ".");
}
