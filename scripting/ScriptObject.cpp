// Script object references and the conversions between host values and interpreter objects.
#include "scripting/ScriptBridge.h"

#include <datetime.h>
#include <pybind11/embed.h>
#include <unordered_set>

namespace {

// Steal, Borrow and Reset look at this flag before they touch a reference count, so a wrapper that
// outlives the interpreter does not call into it.
bool GInterpreterLive = false;

// Every TScriptObject that holds an object, so that shutdown can release what the window still holds.
// Never destroyed: a TScriptObject with static storage may still untrack itself after the static
// objects of this file are gone.
std::unordered_set<TScriptObject*>& LiveObjects() {
    static auto* const Objects = new std::unordered_set<TScriptObject*>();
    return *Objects;
}

// Returns a borrowed handle with no reference of its own, so it is good only while Object keeps
// its reference. The check comes first because an empty wrapper holds a null pointer, which the
// Python calls below would dereference.
py::handle Checked(const TScriptObject& Object) {
    if (Object.IsEmpty()) throw EScriptError("The script object reference is empty");
    return py::handle(Object.Handle());
}

// The year is counted from March, which puts the leap day last, so month lengths follow the one
// formula for Doy. For 1970-01-01, Y is 1969, Era 4, Yoe 369, Doy 306 and Doe 135080;
// DaysSince1970 is then 0 and the result 25569.
double DaysOfDate(int Year, int Month, int Day) {
    // Days from 1899-12-30 through the proleptic Gregorian calendar (H. Hinnant's days_from_civil).
    const int Y = Year - (Month <= 2);
    // Division truncates toward zero, so a negative Y is shifted by 399 to round down instead; Yoe
    // then stays within 0 to 399.
    const int Era = (Y >= 0 ? Y : Y - 399) / 400;
    const unsigned Yoe = static_cast<unsigned>(Y - Era * 400);
    const unsigned Doy = (153 * static_cast<unsigned>(Month > 2 ? Month - 3 : Month + 9) + 2) / 5 +
                         static_cast<unsigned>(Day) - 1;
    const unsigned Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
    const long long DaysSince1970 = static_cast<long long>(Era) * 146097 + Doe - 719468;
    return static_cast<double>(DaysSince1970 + 25569);
}

// 18:00:00 gives 64800 / 86400 = 0.75. The result is added to DaysOfDate for a datetime and stands
// alone for a time.
double FractionOfDay(int Hour, int Minute, int Second, int Micro) {
    return (Hour * 3600.0 + Minute * 60.0 + Second + Micro / 1e6) / 86400.0;
}

} // namespace

namespace ScriptBridge {

void SetInterpreterLive(bool Live) {
    GInterpreterLive = Live;
}
bool InterpreterLive() {
    return GInterpreterLive;
}

// Has to run while InterpreterLive() is still true: after that, Reset only forgets the pointer and
// the reference is not given back.
void ReleaseAllObjects() noexcept {
    // Reset() removes the object from the set, so work on a copy.
    const std::vector<TScriptObject*> Objects(LiveObjects().begin(), LiveObjects().end());
    for (TScriptObject* Object : Objects)
        Object->Reset();
}

// Gives back a reference the caller owns. The decoders return a new reference, hence
// reinterpret_steal, while an object argument keeps its own, hence reinterpret_borrow.
py::object ToPython(const TScriptArg& Arg) {
    switch (Arg.Kind()) {
    case TScriptArg::TKind::Integer:
        return py::int_(static_cast<long long>(Arg.Integer()));
    case TScriptArg::TKind::Float:
        return py::float_(Arg.Float());
    case TScriptArg::TKind::Bool:
        return py::bool_(Arg.Integer() != 0);
    case TScriptArg::TKind::Ansi: {
        // File names and other 8-bit texts need not be UTF-8; surrogate escapes keep their bytes.
        const std::string& A = Arg.Ansi();
        PyObject* S = PyUnicode_DecodeUTF8(A.data(), static_cast<Py_ssize_t>(A.size()), "surrogateescape");
        if (!S) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(S);
    }
    case TScriptArg::TKind::Wide: {
        const QString& W = Arg.Wide();
        // A fixed byte order also keeps a leading U+FEFF as a character; with 0 the decoder would
        // take it for a byte order mark and drop it. "surrogatepass" lets an unpaired surrogate
        // through instead of raising an error.
        int ByteOrder = -1; // little endian, the host's order
        PyObject* S =
            PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(W.utf16()),
                                  static_cast<Py_ssize_t>(W.size()) * 2, "surrogatepass", &ByteOrder);
        if (!S) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(S);
    }
    case TScriptArg::TKind::Object:
        // An empty reference goes to the script as None, the counterpart of IsNone, which counts
        // empty as None.
        if (Arg.Object().IsEmpty()) return py::none();
        return py::reinterpret_borrow<py::object>(Arg.Object().Handle());
    }
    return py::none();
}

py::tuple ToPythonArgs(const std::vector<TScriptArg>& Args) {
    py::tuple Tuple(Args.size());
    for (std::size_t I = 0; I < Args.size(); ++I)
        Tuple[I] = ToPython(Args[I]);
    return Tuple;
}

// Text is taken as it is and anything else goes through str(), which may run the script's own
// __str__ and throw.
QString ToQString(py::handle Object) {
    py::object Text = PyUnicode_Check(Object.ptr()) ? py::reinterpret_borrow<py::object>(Object)
                                                    : py::reinterpret_borrow<py::object>(py::str(Object));
    // UCS-4 holds one unit per code point, so the length from PyUnicode_GetLength fits the copy
    // even for characters outside the BMP. The buffer belongs to the caller and needs PyMem_Free.
    Py_UCS4* Chars = PyUnicode_AsUCS4Copy(Text.ptr());
    if (!Chars) throw py::error_already_set();
    const QString Result =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(Chars), PyUnicode_GetLength(Text.ptr()));
    PyMem_Free(Chars);
    return Result;
}

std::string ToUtf8(py::handle Object) {
    py::object Text = PyUnicode_Check(Object.ptr()) ? py::reinterpret_borrow<py::object>(Object)
                                                    : py::reinterpret_borrow<py::object>(py::str(Object));
    // "replace" writes "?" for what UTF-8 cannot encode. A byte 0xFF that ToPython let in as the
    // escape U+DCFF therefore comes back as "?", not as the byte.
    PyObject* Bytes = PyUnicode_AsEncodedString(Text.ptr(), "utf-8", "replace");
    if (!Bytes) throw py::error_already_set();
    std::string Result(PyBytes_AS_STRING(Bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(Bytes)));
    Py_DECREF(Bytes);
    return Result;
}

TScriptValue ToValue(py::handle Object, int Depth) {
    PyObject* O = Object.ptr();
    if (O == nullptr || O == Py_None) return {};
    // Has to come before the integer test: bool is a subclass of int, so True would otherwise turn
    // into the integer 1.
    if (PyBool_Check(O)) return TScriptValue::Bool(O == Py_True);
    if (PyLong_Check(O)) {
        int Overflow = 0;
        const long long Value = PyLong_AsLongLongAndOverflow(O, &Overflow);
        if (Overflow == 0) {
            // -1 is both a valid value and the error mark, so only a pending exception tells them
            // apart.
            if (Value == -1 && PyErr_Occurred()) throw py::error_already_set();
            return TScriptValue::Integer(Value);
        }
        // An integer outside 64 bits is kept as a float, with rounding: 2**63 becomes about
        // 9.22e18. One too large for a double raises OverflowError, thrown below.
        const double Big = PyLong_AsDouble(O);
        if (Big == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        return TScriptValue::Float(Big);
    }
    if (PyFloat_Check(O)) return TScriptValue::Float(PyFloat_AsDouble(O));
    if (PyUnicode_Check(O)) return TScriptValue::String(ToUtf8(Object));
    if (PyBytes_Check(O))
        return TScriptValue::Bytes(
            std::string(PyBytes_AS_STRING(O), static_cast<std::size_t>(PyBytes_GET_SIZE(O))));
    if (PyByteArray_Check(O))
        return TScriptValue::Bytes(
            std::string(PyByteArray_AS_STRING(O), static_cast<std::size_t>(PyByteArray_GET_SIZE(O))));
    if (PyList_Check(O) || PyTuple_Check(O)) {
        // A list that holds itself would never end.
        if (Depth >= MaxNesting) throw EScriptError("The script's result is nested too deeply to convert");
        // The PySequence_Fast macros read the storage directly and are valid here only because the
        // type was just checked. The items are borrowed and stay alive through the container.
        const Py_ssize_t Count = PySequence_Fast_GET_SIZE(O);
        std::vector<TScriptValue> Items;
        Items.reserve(static_cast<std::size_t>(Count));
        for (Py_ssize_t I = 0; I < Count; ++I)
            Items.push_back(ToValue(PySequence_Fast_GET_ITEM(O, I), Depth + 1));
        return TScriptValue::Array(std::move(Items));
    }
    // The date checks below read their types through this pointer, which is null until the import,
    // so it must be filled before the first of them.
    if (!PyDateTimeAPI) {
        PyDateTime_IMPORT;
        if (!PyDateTimeAPI) throw py::error_already_set();
    }
    // The time zone is not looked at: 1970-01-01 18:00 gives 25569.75 whatever its tzinfo.
    if (PyDateTime_Check(O)) // before PyDate_Check: a datetime is a date
        return TScriptValue::DateTime(
            DaysOfDate(PyDateTime_GET_YEAR(O), PyDateTime_GET_MONTH(O), PyDateTime_GET_DAY(O)) +
            FractionOfDay(PyDateTime_DATE_GET_HOUR(O), PyDateTime_DATE_GET_MINUTE(O),
                          PyDateTime_DATE_GET_SECOND(O), PyDateTime_DATE_GET_MICROSECOND(O)));
    if (PyDate_Check(O))
        return TScriptValue::DateTime(
            DaysOfDate(PyDateTime_GET_YEAR(O), PyDateTime_GET_MONTH(O), PyDateTime_GET_DAY(O)));
    if (PyTime_Check(O))
        return TScriptValue::DateTime(
            FractionOfDay(PyDateTime_TIME_GET_HOUR(O), PyDateTime_TIME_GET_MINUTE(O),
                          PyDateTime_TIME_GET_SECOND(O), PyDateTime_TIME_GET_MICROSECOND(O)));
    // Types without a counterpart give an empty value and no error; TScriptObject::ToText relies
    // on this to fall back to str().
    return {};
}

// Always ends by throwing EScriptError. The text is the type name and the exception's str():
// ValueError("bad") gives "ValueError: bad", and an exception with empty text gives the type name
// alone.
void RaiseScriptError(py::error_already_set& Error) {
    std::string Message;
    {
        // Restoring hands the exception back to the interpreter; PyErr_Display then prints the traceback
        // through sys.stderr, i.e. into the console. PyErr_Print would also end the process on
        // SystemExit.
        Error.restore();
        PyObject *Type = nullptr, *Value = nullptr, *Trace = nullptr;
        // The fetch clears the error indicator, so the calls below start without a pending
        // exception, and makes the three references ours to release.
        PyErr_Fetch(&Type, &Value, &Trace);
        PyErr_NormalizeException(&Type, &Value, &Trace);
        if (Trace && Value) PyException_SetTraceback(Value, Trace);
        try {
            py::handle T(Type);
            Message = T ? py::str(T.attr("__name__")).cast<std::string>() : std::string("Error");
            if (Value) {
                const std::string Text = ToUtf8(Value);
                if (!Text.empty()) Message += ": " + Text;
            }
        } catch (const py::error_already_set&) {
            // Reading the exception's text can itself raise in the script's __str__. That second
            // error is dropped, and the message keeps the type name if it was already read.
            PyErr_Clear();
            if (Message.empty()) Message = "Error";
        }
        if (Type) PyErr_Display(Type, Value, Trace);
        PyErr_Clear();
        Py_XDECREF(Type);
        Py_XDECREF(Value);
        Py_XDECREF(Trace);
    }
    throw EScriptError(Message);
}

} // namespace ScriptBridge

using namespace ScriptBridge;

// Each wrapper holds its own reference and its own entry in LiveObjects, so a copy adds one of
// both.
TScriptObject::TScriptObject(const TScriptObject& Other) : FObject(Other.FObject) {
    if (FObject) {
        Py_INCREF(FObject);
        Track();
    }
}

// The reference changes hands without touching its count, but LiveObjects stores addresses of
// wrappers, so the entry of Other has to be replaced by one for this.
TScriptObject::TScriptObject(TScriptObject&& Other) noexcept : FObject(Other.FObject) {
    if (FObject) {
        Other.Untrack();
        Other.FObject = nullptr;
        Track();
    }
}

// Other is taken by value and already holds its own reference before Reset drops the old one, so
// assigning a wrapper to itself does not free the object.
TScriptObject& TScriptObject::operator=(TScriptObject Other) noexcept {
    Reset();
    if (Other.FObject) {
        FObject = Other.FObject;
        Other.Untrack();
        Other.FObject = nullptr;
        Track();
    }
    return *this;
}

TScriptObject::~TScriptObject() {
    Reset();
}

void TScriptObject::Track() noexcept {
    LiveObjects().insert(this);
}
void TScriptObject::Untrack() noexcept {
    LiveObjects().erase(this);
}

void TScriptObject::Reset() noexcept {
    if (!FObject) return;
    PyObject* Object = FObject;
    // Cleared and untracked before the release: dropping the last reference can run script code,
    // and a nested Reset of this wrapper then finds it empty and returns.
    FObject = nullptr;
    Untrack();
    if (InterpreterLive()) {
        py::gil_scoped_acquire Gil;
        Py_DECREF(Object);
    }
}

// Takes over a reference the caller owns. A null pointer, or one that arrives when the interpreter
// is not live, gives an empty wrapper.
TScriptObject TScriptObject::Steal(_object* Object) noexcept {
    TScriptObject Result;
    if (Object) {
        if (InterpreterLive()) {
            Result.FObject = Object;
            Result.Track();
        }
    }
    return Result;
}

TScriptObject TScriptObject::Borrow(_object* Object) noexcept {
    // The same condition as in Steal, so a reference is added only when Steal will keep it.
    if (Object && InterpreterLive()) Py_INCREF(Object);
    return Steal(Object);
}

bool TScriptObject::IsNone() const {
    return FObject == nullptr || FObject == Py_None;
}

bool TScriptObject::IsList() const {
    return FObject != nullptr && PyList_Check(FObject);
}

TScriptObject TScriptObject::GetAttr(const std::string& Name) const {
    return Guarded([&] {
        py::object Attr = Checked(*this).attr(Name.c_str());
        // release() gives up the reference held by Attr; without it the destructor of Attr would
        // drop the one the new wrapper counts on.
        return Steal(Attr.release().ptr());
    });
}

TScriptObject TScriptObject::CallMethod(const std::string& Name, const std::vector<TScriptArg>& Args) const {
    return Guarded([&] {
        py::object Method = Checked(*this).attr(Name.c_str());
        return Steal(Method(*ToPythonArgs(Args)).release().ptr());
    });
}

TScriptObject TScriptObject::Call(const std::vector<TScriptArg>& Args) const {
    return Guarded([&] { return Steal(Checked(*this)(*ToPythonArgs(Args)).release().ptr()); });
}

// A negative Index counts from the end for sequences that have a length, so -1 is the last item.
// An index out of range raises IndexError. The item is a new reference, which Steal takes over.
TScriptObject TScriptObject::GetItem(std::int64_t Index) const {
    return Guarded([&] {
        PyObject* Item = PySequence_GetItem(Checked(*this).ptr(), static_cast<Py_ssize_t>(Index));
        if (!Item) throw py::error_already_set();
        return Steal(Item);
    });
}

std::int64_t TScriptObject::Length() const {
    return Guarded([&] {
        const Py_ssize_t Size = PyObject_Length(Checked(*this).ptr());
        if (Size < 0) throw py::error_already_set();
        return static_cast<std::int64_t>(Size);
    });
}

TScriptValue TScriptObject::ToValue() const {
    if (IsEmpty()) return {};
    return Guarded([&] { return ScriptBridge::ToValue(FObject); });
}

// Numbers, dates and bytes take their text from TScriptValue, while strings are copied directly
// and None gives an empty text. Lists and tuples are caught before the conversion, so MaxNesting
// does not apply to them here.
std::string TScriptObject::ToText() const {
    if (IsEmpty()) return {};
    return Guarded([&] {
        if (PyUnicode_Check(FObject)) return ToUtf8(FObject);
        if (FObject == Py_None) return std::string();
        if (PyList_Check(FObject) || PyTuple_Check(FObject)) return ToUtf8(FObject); // the script's str()
        const TScriptValue Value = ScriptBridge::ToValue(FObject);
        if (Value.Kind() != TScriptValue::TKind::Null && Value.Kind() != TScriptValue::TKind::Array)
            return Value.ToText();
        return ToUtf8(FObject);
    });
}
