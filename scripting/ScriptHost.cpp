// The interpreter's lifecycle, the module spam, the standard streams and the calls into the scripts.
#include "render/AACtrls/AALabel.h"
#include "scripting/ScriptBridge.h"

#include <QObject>
#include <cstdlib>

using namespace ScriptBridge;

namespace {

// The one host of the process, not owned here. The constructor sets it before the interpreter
// starts, and Finalize clears it after the interpreter has ended, so module functions called
// during start or wind-down still find their host.
TScriptHost* GHost = nullptr;

// The functions of spam carry no pointer to the host; they look it up here at the moment of the
// call. With no host the exception reaches a calling script as RuntimeError.
TScriptHost& Host() {
    if (!GHost) throw std::runtime_error("The script host is not running");
    return *GHost;
}

// Indexed by TScriptFunction, so the order must match the enum. A name too many fails to compile,
// but a name too few would leave a null pointer at the end of the table.
const char* const FunctionNames[sfCount] = {
    "GetWords",
    "SaveSymFile",
    "LoadSymFile",
    "ExtractFilename",
    "GetTempFileName",
    "GetFontName",
    "GuiInit",
    "GuiFini",
    "UpdateControl",
    "RefreshControl",
    "GetTempFiles",
    "GetFontIndex",
    "FontManagerGetCount",
    "FontManagerGetPreviewFilname",
    "SaveCurrentEffectAsDefaultEffect",
    "ApplyDefaultEffect",
    "SyncToolBarToSettingsPanel",
    "SyncSettingsPanelToToolBar",
    "GetFontDesc",
    "AdvanceTranslate",
};
static_assert(sfAdvanceTranslate == sfCount - 1, "shutdown releases AdvanceTranslate first, then 0..sfCount-2");

// sys.stdout and sys.stderr: both feed the console's line builder.
struct TConsoleOutput {
    // What scripts read as the stream's name attribute, "<stdout>" or "<stderr>". It does not
    // affect where the text goes.
    std::string Name;
};

// sys.stdin: every line read asks the window.
struct TConsoleInput {};

// The console streams have no file descriptor; libraries that ask expect io.UnsupportedOperation.
[[noreturn]] void NoFileNumber() {
    // The exception type lives in Python's io module, so it is fetched by import and set as the
    // current Python error. The error_already_set thrown next picks that error up and carries it
    // through the C++ frames to the script.
    py::object Unsupported = py::module_::import("io").attr("UnsupportedOperation");
    PyErr_SetString(Unsupported.ptr(), "the console has no file descriptor");
    throw py::error_already_set();
}

// The object first bound to __main__.FontManager: it holds one value, None at start.
struct THostVariable {
    // Creating the None needs a running interpreter, so a THostVariable must not be built before
    // the start, for example as a static object.
    py::object Value = py::none();
};

// The line feed separates an empty answer from a cancelled one: confirming an empty box gives
// "\n", a blank line, while cancelling gives "", which Python takes as end of input. Entering abc
// gives "abc\n".
std::string ReadInputLine() {
    const std::optional<QString> Text =
        Host().Events().InputQuery(QStringLiteral("Query for Python"), QStringLiteral("Enter text"));
    if (!Text) return {};
    return Text->toStdString() + "\n";
}

// AddNode/AddSubNode take exactly four str; on anything else the call changes nothing and returns None.
// The argument error is not raised: a C function returning None with an exception set is a SystemError
// in Python 3, and the host has never reported these errors.
bool ParseFourStrings(const py::args& Args, const py::kwargs& Kwargs, QString (&Out)[4]) {
    // The types of all four arguments are checked before the first is converted, so Out is still
    // untouched when the result is false. With ("a", "b", "c", 5) the check fails at index 3 and
    // nothing has been written.
    if (Args.size() != 4 || !Kwargs.empty()) return false;
    for (std::size_t I = 0; I < 4; ++I)
        if (!PyUnicode_Check(Args[I].ptr())) return false;
    for (std::size_t I = 0; I < 4; ++I)
        Out[I] = ToQString(Args[I]);
    return true;
}

} // namespace

// The macro registers spam as a built-in module before the interpreter starts; this body runs at
// the first import, which InstallStandardStreams triggers. An exception in here therefore makes
// that import fail and with it the start of the host.
PYBIND11_EMBEDDED_MODULE(spam, m) {
    py::options Options;
    Options.disable_function_signatures();

    // No constructor is exposed, so scripts cannot create further streams of this type by calling
    // it. The host makes its two instances in C++ and hands them over with py::cast.
    py::class_<TConsoleOutput>(m, "ConsoleOutput")
        .def("write",
             [](TConsoleOutput&, py::object Text) {
                 const std::string Utf8 = ToUtf8(Text);
                 Host().Console().Write(Utf8);
                 // Python's text streams return the number of characters written, so a str reports
                 // its own length rather than its UTF-8 size: "é" gives 1 although two bytes went
                 // to the console. For other objects the size of the converted text is returned.
                 return PyUnicode_Check(Text.ptr()) ? PyUnicode_GetLength(Text.ptr())
                                                    : static_cast<Py_ssize_t>(Utf8.size());
             })
        .def("writelines",
             [](TConsoleOutput&, py::iterable Lines) {
                 // No separators are added, as Python's writelines prescribes: ["a", "b\n"]
                 // becomes the single console line "ab".
                 for (py::handle Line : Lines)
                     Host().Console().Write(ToUtf8(Line));
             })
        .def("flush", [](TConsoleOutput&) {})
        .def("fileno", [](TConsoleOutput&) { NoFileNumber(); })
        .def("isatty", [](TConsoleOutput&) { return false; })
        .def("writable", [](TConsoleOutput&) { return true; })
        .def("readable", [](TConsoleOutput&) { return false; })
        .def_property_readonly("encoding", [](TConsoleOutput&) { return "utf-8"; })
        .def_property_readonly("errors", [](TConsoleOutput&) { return "replace"; })
        .def_property_readonly("closed", [](TConsoleOutput&) { return false; })
        .def_readonly("name", &TConsoleOutput::Name);

    // The size argument is accepted for compatibility with file objects but not examined: read and
    // readline both put one query to the window and return its whole answer.
    py::class_<TConsoleInput>(m, "ConsoleInput")
        .def(
            "readline", [](TConsoleInput&, py::object) { return py::str(ReadInputLine()); },
            py::arg("size") = -1)
        .def(
            "read", [](TConsoleInput&, py::object) { return py::str(ReadInputLine()); }, py::arg("size") = -1)
        .def("isatty", [](TConsoleInput&) { return false; })
        .def("fileno", [](TConsoleInput&) { NoFileNumber(); })
        .def("readable", [](TConsoleInput&) { return true; })
        .def("writable", [](TConsoleInput&) { return false; })
        .def_property_readonly("encoding", [](TConsoleInput&) { return "utf-8"; })
        .def_property_readonly("closed", [](TConsoleInput&) { return false; })
        .def_property_readonly("name", [](TConsoleInput&) { return "<stdin>"; });

    // Unlike the stream types this one has a constructor, because StartInterpreter creates its
    // instance through the module, by calling spam.HostVariable().
    py::class_<THostVariable>(m, "HostVariable")
        .def(py::init<>())
        .def_readwrite("Value", &THostVariable::Value)
        .def("__repr__",
             [](THostVariable& V) { return "<HostVariable " + py::repr(V.Value).cast<std::string>() + ">"; });

    DefineComponentTypes(m);

    m.def(
        "foo",
        [](py::args Args) {
            // The arguments arrive as one tuple, so the text keeps Python's tuple notation: foo(1,
            // "a") shows (1, 'a') and foo(1) shows (1,).
            Host().Events().ShowMessage(ToQString(py::repr(Args)));
            return py::none();
        },
        "foo");

    m.def(
        "CreateComponent",
        [](py::object ComponentClass, py::object Owner) -> py::object {
            // The owner is resolved first, so a wrong Owner raises TypeError before a component is
            // created. None gives nullptr, which means no owner.
            QObject* OwnerObject = UnwrapComponent(Owner);
            // The class may be given as a string or as a class object. A Python class named
            // TAALabel and the string "TAALabel" both lead to the same registered factory.
            const std::string ClassName = PyUnicode_Check(ComponentClass.ptr())
                                              ? ToUtf8(ComponentClass)
                                              : ToUtf8(ComponentClass.attr("__name__"));
            // The wrapper does not own the component. Its lifetime follows the owner chosen in
            // CreateComponentForScripts, so dropping the script's variable does not delete it.
            return WrapComponent(Host().CreateComponentForScripts(ClassName, OwnerObject));
        },
        "CreateComponent(ComponentClass, Owner) -> a new component of a registered class",
        py::arg("ComponentClass"), py::arg("Owner") = py::none());

    m.def(
        "ShowProgress",
        [](py::object Text, int Percent) {
            // Percent is passed on as it came, with no range check; an implementation of the event
            // has to cope with values outside 0 to 100.
            Host().Events().ShowProgress(ToQString(Text), Percent);
            return py::none();
        },
        "show progress", py::arg("text"), py::arg("percent"));
}

// --- events ------------------------------------------------------------------------------------

void TScriptHostEvents::ConsoleLine(const std::string&) {}
void TScriptHostEvents::ShowMessage(const QString&) {}
std::optional<QString> TScriptHostEvents::InputQuery(const QString&, const QString&) {
    return std::nullopt;
}
void TScriptHostEvents::AddNode(const QString&, const QString&, const QString&, const QString&) {}
void TScriptHostEvents::AddSubNode(const QString&, const QString&, const QString&, const QString&) {}
void TScriptHostEvents::NodeMoveUp() {}
void TScriptHostEvents::ShowProgress(const QString&, int) {}

const char* ScriptFunctionName(TScriptFunction Function) {
    // The enum has int as its base, so a cast can bring in any number. sfCount is refused too,
    // since it is the size of the table and not an entry.
    if (Function < 0 || Function >= sfCount) return "";
    return FunctionNames[Function];
}

// --- lifecycle ---------------------------------------------------------------------------------

TScriptHost::TScriptHost(TScriptHostEvents& Events, TScriptHostOptions Options)
    : FEvents(Events), FOptions(std::move(Options)),
      FConsole([this](const std::string& Line) { FEvents.ConsoleLine(Line); }) {
    // Py_IsInitialized also catches an interpreter started by other code in the process. The throw
    // comes before GHost is assigned, and the destructor does not run for a failed construction,
    // so a host already running stays registered.
    if (GHost || Py_IsInitialized()) throw EScriptError("The script interpreter is already running");
    // Scripts and Libs are never looked up relative to the current directory.
    FOptions.ProgramFolder = FOptions.ProgramFolder.empty()
                                 ? ::ProgramFolder()
                                 : std::filesystem::absolute(FOptions.ProgramFolder);
    if (FOptions.ProgramPath.empty()) {
        // With an error code, read_symlink reports a failure by returning an empty path instead of
        // throwing.
        std::error_code Error;
        FOptions.ProgramPath = std::filesystem::read_symlink("/proc/self/exe", Error).string();
    }
    // Must precede StartInterpreter: once the streams are installed, a traceback written during
    // the start goes through TConsoleOutput, which needs Host() to reach the console.
    GHost = this;
    try {
        StartInterpreter();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the pointer has to be cleared
        // here. Finalize does it as well, but it returns early when the start failed before
        // FRunning was set.
        GHost = nullptr;
        throw;
    }
    // The factory ignores its owner argument and returns a label without a parent;
    // CreateComponentForScripts then attaches it or leaves it with the host.
    RegisterComponentClass("TAALabel", [](QObject*) -> std::unique_ptr<QObject> {
        auto Label = std::make_unique<TAALabel>();
        Label->Loaded();
        return Label;
    });
}

TScriptHost::~TScriptHost() {
    Finalize();
}

TScriptHost* TScriptHost::Instance() {
    return GHost;
}

void TScriptHost::StartInterpreter() {
    PyConfig Config;
    // Isolated: no user site, PYTHON* variables ignored, no script folder or current directory on the
    // path, no signal handlers (the GUI owns them). The site module is not imported either; the
    // standard library is found without it.
    PyConfig_InitIsolatedConfig(&Config);
    Config.site_import = 0;
    Config.use_environment = 0;
    Config.user_site_directory = 0;
    Config.install_signal_handlers = 0;
    Config.parse_argv = 0;
    // The name is copied into Config, decoded from the locale's encoding. Until the configuration
    // is handed to initialize_interpreter, a failure has to release it with PyConfig_Clear, as
    // below.
    PyStatus Status = PyConfig_SetBytesString(&Config, &Config.program_name, FOptions.ProgramPath.c_str());
    if (PyStatus_Exception(Status)) {
        PyConfig_Clear(&Config);
        throw EScriptError(std::string("Python could not be properly initialized: ") +
                           (Status.err_msg ? Status.err_msg : "bad program name"));
    }
    // The standard library is read from the system's own compiled files (a prefix for every module
    // would compile it all again into each new account's cache); nothing is written beside the
    // system's modules either. Only the program's scripts are compiled, into the user's cache
    // (InstallScriptCompiler).
    Config.write_bytecode = 0;
    const char* Argv[] = {FOptions.ProgramPath.c_str()};
    try {
        // The final false keeps pybind11 from adding the program's folder to sys.path. This call
        // also clears Config, whether it succeeds or throws, so no PyConfig_Clear follows.
        py::initialize_interpreter(&Config, 1, Argv, false);
    } catch (const std::exception& Error) {
        throw EScriptError(std::string("Python could not be properly initialized: ") + Error.what());
    }
    // Both flags are set before the first TScriptObject is filled. References are released only
    // while the interpreter counts as live, and Finalize does nothing unless FRunning is true, so
    // the catch block below depends on them.
    SetInterpreterLive(true);
    FRunning = true;
    try {
        Guarded([&] {
            py::module_ Sys = py::module_::import("sys");
            py::list Path = Sys.attr("path");
            const std::string Folder = FOptions.ProgramFolder.string();
            // Appended, not inserted, so the standard library is searched first: a script module
            // that shares its name with a standard one does not hide it. The string must equal the
            // folder given to InstallScriptCompiler, because its hook compares the two exactly.
            Path.append(py::str(Folder + "/Libs"));
            Path.append(py::str(Folder + "/runtime.dll"));
            InstallScriptCompiler(Folder + "/Libs");

            // From here on a traceback lands in the console, which is why the streams are in place
            // before the remaining start-up steps.
            InstallStandardStreams();

            py::module_ Spam = py::module_::import("spam");
            FSpam = TScriptObject::Borrow(Spam.ptr());
            py::module_ Main = py::module_::import("__main__");
            FMain = TScriptObject::Borrow(Main.ptr());
            // The same object is bound in __main__ and kept in FFontManagerVar. Scripts may change
            // its Value or bind the name to something else; FontManager() tells the two cases
            // apart by type.
            py::object Variable = Spam.attr("HostVariable")();
            FFontManagerVar = TScriptObject::Borrow(Variable.ptr());
            Main.attr("FontManager") = Variable;
        });
    } catch (...) {
        Finalize();
        throw;
    }
}

void TScriptHost::InstallScriptCompiler(const std::string& LibsFolder) {
    // Compiled scripts go to the user's cache, never into the program folder (which an installed
    // program's user may not own): $XDG_CACHE_HOME/glyphora/pycache, else ~/.cache/glyphora/pycache;
    // without either, the scripts are compiled in memory at every start.
    std::string Cache;
    // Only absolute paths count. XDG_CACHE_HOME=cache is passed over, and with HOME=/home/u the
    // scripts' compiled files then go below /home/u/.cache/glyphora/pycache.
    if (const char* Xdg = std::getenv("XDG_CACHE_HOME"); Xdg && Xdg[0] == '/')
        Cache = Xdg;
    else if (const char* Home = std::getenv("HOME"); Home && Home[0] == '/')
        Cache = std::string(Home) + "/.cache";
    if (Cache.empty()) return;
    // The interpreter consults sys.pycache_prefix each time it looks for or writes a compiled file,
    // so the loader of the Libs folder alone sets it for the length of its own calls.
    static const char* const Code = R"(
import sys
import importlib._bootstrap_external as _bootstrap_external
import importlib.machinery as _machinery

def _with_prefix(call, *args):
    saved = sys.pycache_prefix, sys.dont_write_bytecode
    sys.pycache_prefix, sys.dont_write_bytecode = _prefix, False
    try:
        return call(*args)
    finally:
        sys.pycache_prefix, sys.dont_write_bytecode = saved

class _ScriptLoader(_machinery.SourceFileLoader):
    def get_code(self, fullname):
        return _with_prefix(super().get_code, fullname)

class _ScriptFinder(_machinery.FileFinder):
    def find_spec(self, fullname, target=None):
        spec = super().find_spec(fullname, target)
        if spec is not None and isinstance(spec.loader, _ScriptLoader):
            spec.cached = _with_prefix(_bootstrap_external.cache_from_source, spec.origin)
        return spec

def _hook(path):
    if path != _folder:
        raise ImportError("not the scripts' folder")
    return _ScriptFinder(path, (_ScriptLoader, _machinery.SOURCE_SUFFIXES))

sys.path_hooks.insert(0, _hook)
sys.path_importer_cache.pop(_folder, None)
)";
    // The Python code runs in its own dictionary, so its helper names do not appear in __main__;
    // its functions keep the dictionary alive. The hook stands first in sys.path_hooks and raises
    // ImportError for other folders, which makes Python try the next hook. Dropping the cached
    // finder makes the Libs folder pass through the new hook. The prefix covers get_code but not
    // the module's execution, so imports made by a script module see the normal settings again.
    py::dict Scope;
    Scope["__builtins__"] = py::module_::import("builtins");
    Scope["_prefix"] = py::str(Cache + "/glyphora/pycache");
    Scope["_folder"] = py::str(LibsFolder);
    py::exec(Code, Scope);
}

void TScriptHost::InstallStandardStreams() {
    py::module_ Sys = py::module_::import("sys");
    py::module_::import("spam"); // the stream types are registered with spam
    Sys.attr("stdout") = py::cast(TConsoleOutput{"<stdout>"});
    Sys.attr("stderr") = py::cast(TConsoleOutput{"<stderr>"});
    Sys.attr("stdin") = py::cast(TConsoleInput{});
}

// The order matters: GuiFini needs the function table and the modules, the references must go
// while the interpreter still runs, and the components go last. A second call returns at once
// because FRunning is false by then.
void TScriptHost::Finalize() noexcept {
    if (!FRunning) return;
    try {
        // FFunctionsBound is false when the start failed or the window never bound the functions;
        // there is then no script set-up to undo.
        if (FFunctionsBound) Call(sfGuiFini);
    } catch (const std::exception&) {
        // Already shown as a traceback in the console; shutdown goes on.
    }
    // AdvanceTranslate goes first, then the others in lookup order.
    FFunctions[sfAdvanceTranslate].Reset();
    // Runs over entries 0 to 18, since sfAdvanceTranslate is 19 and has just been released.
    for (int Function = 0; Function < sfAdvanceTranslate; ++Function)
        FFunctions[Function].Reset();
    FFunctionsBound = false;
    FFontManagerVar.Reset();
    FSpam.Reset();
    FMain.Reset();
    // PinyinModule, FSymbolTreeModule and whatever else the window still holds.
    ReleaseAllObjects();
    try {
        // Output written while the interpreter winds down has no pane left to go to.
        py::module_ Sys = py::module_::import("sys");
        Sys.attr("stdout") = Sys.attr("__stdout__");
        Sys.attr("stderr") = Sys.attr("__stderr__");
        Sys.attr("stdin") = Sys.attr("__stdin__");
    } catch (const std::exception&) {
        PyErr_Clear();
    }
    // Set before finalising, so that a TScriptObject destroyed during or after the wind-down no
    // longer touches the interpreter.
    SetInterpreterLive(false);
    py::finalize_interpreter();
    FRunning = false;
    // Script wrappers refer to these components without owning them, so they are deleted only
    // after the interpreter, and with it the last script code that could reach them, is gone.
    FOwnedComponents.clear();
    GHost = nullptr;
}

// --- start-up primitives -----------------------------------------------------------------------

void TScriptHost::SetMainForm(QObject& Window) {
    // The true marks the window as a form, so spam.MainForm.Name finds a child of that name before
    // a property of the window. FSpam must be filled, so this is valid only between a successful
    // start and Finalize.
    Guarded([&] { py::handle(FSpam.Handle()).attr("MainForm") = WrapComponent(&Window, true); });
}

std::string TScriptHost::LoadScript(const std::string& Name) const {
    // The leading :: is needed: inside the class, LoadScript alone would name this one-argument
    // method and not the free function.
    return ::LoadScript(Name, FOptions.ProgramFolder, FOptions.Scripts);
}

void TScriptHost::RegisterTreeFunctions() {
    Guarded([&] {
        // The functions are added to the module that already exists, so scripts that imported spam
        // earlier see them too. Code that runs before this call gets AttributeError for them.
        py::module_ Spam = py::reinterpret_borrow<py::module_>(FSpam.Handle());
        py::options Options;
        Options.disable_function_signatures();
        Spam.def(
            "AddNode",
            [](py::args Args, py::kwargs Kwargs) {
                QString S[4];
                // A wrong argument list skips the event but still returns None, so the script goes
                // on as if the node had been added.
                if (ParseFourStrings(Args, Kwargs, S)) Host().Events().AddNode(S[0], S[1], S[2], S[3]);
                return py::none();
            },
            "add tree node");
        Spam.def(
            "AddSubNode",
            [](py::args Args, py::kwargs Kwargs) {
                QString S[4];
                if (ParseFourStrings(Args, Kwargs, S)) Host().Events().AddSubNode(S[0], S[1], S[2], S[3]);
                return py::none();
            },
            "add sub node");
        Spam.def(
            "NodeMoveUp",
            [](py::args, py::kwargs) {
                Host().Events().NodeMoveUp();
                return py::none();
            },
            "move node up");
    });
}

void TScriptHost::BindScriptFunctions() {
    Guarded([&] {
        // This takes a snapshot: the table keeps the objects bound at this moment. If a script
        // later rebinds one of the names in __main__, Call goes on using the old function until
        // this method runs again.
        PyObject* Globals = PyModule_GetDict(FMain.Handle());
        for (int I = 0; I < sfCount; ++I) {
            PyObject* Function = PyDict_GetItemString(Globals, FunctionNames[I]); // borrowed
            FFunctions[I] = TScriptObject::Borrow(Function);
        }
    });
    FFunctionsBound = true;
}

void TScriptHost::RequireScriptFunctions(const std::string& Script) const {
    std::string Missing;
    // Missing names are collected before throwing, so one message lists them together. Only
    // presence is tested, not whether the object can be called. Before BindScriptFunctions the
    // table is empty and all twenty names would be reported.
    for (int I = 0; I < sfCount; ++I)
        if (!HasFunction(TScriptFunction(I))) Missing += (Missing.empty() ? "" : ", ") + std::string(FunctionNames[I]);
    if (!Missing.empty())
        throw EScriptFileError("The script \"" + Script + "\" is damaged: it lacks " + Missing +
                               " (reinstall the program)");
}

void TScriptHost::RegisterComponentClass(const std::string& ClassName, TComponentFactory Factory) {
    // Registering a name again replaces its earlier factory.
    FFactories[ClassName] = std::move(Factory);
}

QObject* TScriptHost::CreateComponentForScripts(const std::string& ClassName, QObject* Owner) {
    const auto Found = FFactories.find(ClassName);
    // This runs inside a call from a script, so the pybind11 exception type is used and the script
    // sees an ordinary ValueError.
    if (Found == FFactories.end()) throw py::value_error("Unknown component class: " + ClassName);
    std::unique_ptr<QObject> Component = Found->second(Owner);
    if (!Component) throw py::value_error("Could not create a component of class " + ClassName);
    // Kept apart because the unique_ptr gives up the object in each of the branches below, while
    // the caller still needs its address.
    QObject* Result = Component.get();
    if (Owner && Component->parent() == Owner) {
        Component.release(); // the factory already gave it to its owner
    } else if (Owner && Component->isWidgetType() == Owner->isWidgetType()) {
        // A widget can only have a widget as parent, hence the comparison of kinds above. The
        // casts pick QWidget's own setParent, which also hides the widget, so it has to be shown
        // afterwards. A widget with a plain QObject as owner, or a component without an owner,
        // stays with the host.
        if (Component->isWidgetType())
            static_cast<QWidget*>(Result)->setParent(static_cast<QWidget*>(Owner));
        else
            Result->setParent(Owner);
        Component.release();
    } else {
        FOwnedComponents.push_back(std::move(Component));
    }
    return Result;
}

// --- calls ------------------------------------------------------------------------------------

bool TScriptHost::HasFunction(TScriptFunction Function) const {
    return Function >= 0 && Function < sfCount && !FFunctions[Function].IsEmpty();
}

TScriptValue TScriptHost::Call(TScriptFunction Function, const std::vector<TScriptArg>& Args) {
    // A function that itself returns -1 looks the same to the caller; HasFunction tells the two
    // cases apart.
    if (!HasFunction(Function)) return TScriptValue::Integer(-1);
    // Hold the function: the call may rebind or release the table's entry.
    const TScriptObject Callee = FFunctions[Function];
    return Guarded([&] {
        py::object Result = py::handle(Callee.Handle())(*ToPythonArgs(Args));
        // None is mapped before the conversion, because ToValue would make it Null. A None nested
        // in a returned list still becomes Null.
        if (Result.is_none()) return TScriptValue::Integer(0);
        return ScriptBridge::ToValue(Result);
    });
}

void TScriptHost::ExecStatements(const std::string& Text, const std::string& FileName) {
    Guarded([&] {
        PyObject* Code = Py_CompileString(Text.c_str(), FileName.c_str(), Py_file_input);
        if (!Code) throw py::error_already_set();
        // Takes over the reference, so the code object is freed on the error path below as well;
        // Code stays usable until the end of the lambda.
        py::object CodeObject = py::reinterpret_steal<py::object>(Code);
        PyObject* Globals = PyModule_GetDict(FMain.Handle());
        // The same dictionary serves as globals and locals, so functions and variables defined by
        // the text become names of __main__, where BindScriptFunctions and later statements find
        // them.
        PyObject* Result = PyEval_EvalCode(Code, Globals, Globals);
        if (!Result) throw py::error_already_set();
        Py_DECREF(Result);
    });
}

TScriptObject TScriptHost::EvalObject(const std::string& Expression) {
    return Guarded([&] {
        // Py_eval_input accepts a single expression. A statement such as x = 1 is a SyntaxError
        // here and arrives as EScriptError; it belongs in ExecStatements.
        PyObject* Code = Py_CompileString(Expression.c_str(), "<string>", Py_eval_input);
        if (!Code) throw py::error_already_set();
        py::object CodeObject = py::reinterpret_steal<py::object>(Code);
        PyObject* Globals = PyModule_GetDict(FMain.Handle());
        PyObject* Result = PyEval_EvalCode(Code, Globals, Globals);
        if (!Result) throw py::error_already_set();
        // The evaluation returned a new reference, so it is taken over and not added to; Borrow
        // would leave one count too many.
        return TScriptObject::Steal(Result);
    });
}

std::string TScriptHost::EvalText(const std::string& Expression) {
    return EvalObject(Expression).ToText();
}

TScriptObject TScriptHost::Import(const std::string& ModuleName) {
    return Guarded([&] {
        // For a dotted name this gives the submodule itself: "a.b" returns b, not the package a.
        PyObject* Module = PyImport_ImportModule(ModuleName.c_str());
        if (!Module) throw py::error_already_set();
        return TScriptObject::Steal(Module);
    });
}

TScriptObject TScriptHost::FontManager() {
    return Guarded([&] {
        PyObject* Globals = PyModule_GetDict(FMain.Handle());
        PyObject* Bound = PyDict_GetItemString(Globals, "FontManager"); // borrowed
        // The name can be gone if a script deleted it, which gives an empty reference. An
        // untouched host variable gives a reference to None instead; IsNone is true for both.
        if (!Bound) return TScriptObject();
        if (py::isinstance<THostVariable>(Bound))
            return TScriptObject::Borrow(py::cast<THostVariable&>(Bound).Value.ptr());
        return TScriptObject::Borrow(Bound);
    });
}
