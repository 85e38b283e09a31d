// Inside the script host: what its source files share. Not for use outside scripting/.
#pragma once

#include "scripting/ScriptHost.h"

#include <QWidget>
#include <pybind11/embed.h>

namespace py = pybind11;

namespace ScriptBridge {

// The host's argument as an interpreter object.
py::object ToPython(const TScriptArg& Arg);
py::tuple ToPythonArgs(const std::vector<TScriptArg>& Args);
// The conversion table of TScriptValue; None gives Null. Sequences nested deeper than MaxNesting
// (a list holding itself) raise EScriptError.
constexpr int MaxNesting = 100;
TScriptValue ToValue(py::handle Object, int Depth = 0);
// A str object as UTF-16 (lone surrogates kept); other objects through str().
QString ToQString(py::handle Object);
// A str object as UTF-8 (lone surrogates become U+FFFD); other objects through str().
std::string ToUtf8(py::handle Object);

// Raises EScriptError for Error after writing its traceback to sys.stderr.
[[noreturn]] void RaiseScriptError(py::error_already_set& Error);
// Runs Body, turning interpreter exceptions into EScriptError.
template <class F> auto Guarded(F&& Body) -> decltype(Body()) {
    try {
        return Body();
    } catch (py::error_already_set& Error) {
        RaiseScriptError(Error);
    } catch (const py::builtin_exception& Error) {
        throw EScriptError(Error.what());
    }
}

// The component wrappers of spam (Component, LabelPath) and their attribute rules.
void DefineComponentTypes(py::module_& Spam);
// A script object for Object, by reference (the wrapper never frees it). IsForm: children by name
// come before the object's own properties.
py::object WrapComponent(QObject* Object, bool IsForm = false);
// The object behind a wrapper, nullptr for None; TypeError for anything else.
QObject* UnwrapComponent(py::handle Wrapper);

} // namespace ScriptBridge

namespace ScriptBridge {
// Set while the interpreter runs; references are only released while it is.
void SetInterpreterLive(bool Live);
bool InterpreterLive();
// Empties every TScriptObject still holding an object (before the interpreter is finalised).
void ReleaseAllObjects() noexcept;
} // namespace ScriptBridge
