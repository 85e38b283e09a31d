// The label's engine side moved to render/AAEngine; this name stays for the widget code.
#pragma once
#include "render/AAEngine/LabelProperties.h"
