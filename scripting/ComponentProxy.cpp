// MainForm and the components the scripts reach through it. A wrapper holds its object by a guarded
// pointer and never frees it. Labels expose their property table by dotted path; other components
// expose their Qt properties, with the design's property names (Caption, Checked, ItemIndex...)
// mapped onto the Qt ones. Writes go through the properties' setters so that the controls' change
// signals fire exactly as for a user's change.
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/DesignState.h"
#include "render/AACtrls/LabelProperties.h"
#include "scripting/ScriptBridge.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QFont>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace ScriptBridge {
namespace {

// Turns attribute access on a script object into reads and writes of a live QObject. A read or
// write first takes the object from the guarded pointer through Live. It then tries the sources in
// a fixed order: a label's property table, the Qt property of exactly that name, its alias from
// the design's names, and the size, position, visibility and colour of a widget. Reads also search
// the named children, first on the form and last elsewhere. Sources that lack a name say so
// without raising, so the next one gets its turn, and NoSuchAttribute ends the chain.
struct TComponentRef {
    QPointer<QObject> Object;
    bool IsForm = false;
};

// An intermediate object of a label's property table ("Effect", "Effect.FontEffect.Shadow").
struct TLabelPathRef {
    // Guarded because a script can keep the intermediate object in a variable after the label has
    // been deleted.
    QPointer<QObject> Label;
    // Dotted path from the label down to this object, without a trailing dot; each further
    // attribute access appends a dot and a name.
    std::string Path;
};

// Names an object for error messages and repr, for example 'Button1' (QPushButton). The object is
// dereferenced at once, so it must not be null.
std::string Describe(QObject* Object) {
    const QString Name = Object->objectName();
    return "'" + (Name.isEmpty() ? std::string("(unnamed)") : Name.toStdString()) + "' (" +
           Object->metaObject()->className() + ")";
}

// The gate between a stored reference and its raw pointer. QPointer becomes null when its object
// is deleted, so a stale wrapper ends in a RuntimeError in the script instead of a dangling
// access. The result holds only as long as the object lives, so call this again at each use rather
// than keeping the pointer.
QObject* Live(const QPointer<QObject>& Object) {
    if (!Object) throw std::runtime_error("The component has been destroyed");
    return Object.data();
}

// Null for anything that is not a label, which is how the attribute functions choose between the
// label path and the plain Qt path.
TAALabel* AsLabel(QObject* Object) {
    return qobject_cast<TAALabel*>(Object);
}

// --- colours -----------------------------------------------------------------------------------

QColor ToQColor(TColor Color) {
    const std::uint32_t Rgb = ColorToRGB(Color);
    return QColor(GetRValue(Rgb), GetGValue(Rgb), GetBValue(Rgb));
}

// Packs red into the lowest byte, then green, then blue, and drops alpha. Red 255, green 128, blue
// 0 gives 255 + 128 * 256 = 33023.
std::int64_t FromQColor(const QColor& Color) {
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

// A string goes to ParseColor; every other value goes through Python's int(), so an object that
// int() refuses raises here.
QColor ColorFromPython(py::handle Value) {
    if (PyUnicode_Check(Value.ptr())) return ToQColor(ParseColor(ToUtf8(Value), "Color"));
    return ToQColor(
        static_cast<TColor>(py::cast<long long>(py::int_(py::reinterpret_borrow<py::object>(Value)))));
}

// --- values ------------------------------------------------------------------------------------

long long IntegerFromPython(py::handle Value) {
    // Floats are rounded to the nearest integer, whereas int() would cut them off: 2.7 becomes 3.
    // In the default rounding mode a tie goes to the even neighbour, so 2.5 becomes 2 and 3.5
    // becomes 4.
    if (PyFloat_Check(Value.ptr())) {
        const double Real = std::nearbyint(PyFloat_AsDouble(Value.ptr()));
        // Outside this range the conversion is undefined (NaN, infinities, huge values).
        if (!(Real >= -9.2e18 && Real <= 9.2e18))
            throw py::value_error("Cannot use " + py::repr(Value).cast<std::string>() + " as an integer");
        return static_cast<long long>(Real);
    }
    // The rest follows int(): True gives 1 and the string "12" gives 12, while a value beyond 64
    // bits raises.
    return py::cast<long long>(py::int_(py::reinterpret_borrow<py::object>(Value)));
}

// A string is taken as lines and any other iterable as one entry per item. The string test must
// come first, because a Python string is itself iterable and would fall apart into characters.
QStringList StringListFromPython(py::handle Value) {
    QStringList List;
    if (PyUnicode_Check(Value.ptr())) {
        // Empty parts are kept: "a\n" gives "a" and an empty entry, and an empty string gives a
        // list with one empty entry.
        List = ToQString(Value).split(QLatin1Char('\n'));
        return List;
    }
    for (py::handle Item : py::reinterpret_borrow<py::iterable>(Value))
        List << ToQString(Item);
    return List;
}

// Without a target type: the natural Qt value of a Python value.
QVariant LooseFromPython(py::handle Value) {
    PyObject* O = Value.ptr();
    // None becomes an invalid QVariant, which Qt treats as "no value"; see WriteQtProperty for its
    // effect on a dynamic property.
    if (O == Py_None) return {};
    // Before the integer test, because Python's bool is a subclass of int and True would otherwise
    // arrive as the number 1.
    if (PyBool_Check(O)) return QVariant(O == Py_True);
    if (PyLong_Check(O)) return QVariant(IntegerFromPython(Value));
    if (PyFloat_Check(O)) return QVariant(PyFloat_AsDouble(O));
    if (PyUnicode_Check(O)) return QVariant(ToQString(Value));
    // Passes the wrapped QObject pointer itself, so a property that refers to another object can
    // be set from a script; a destroyed component raises in UnwrapComponent.
    if (py::isinstance<TComponentRef>(Value)) return QVariant::fromValue(UnwrapComponent(Value));
    if (PyList_Check(O) || PyTuple_Check(O)) return QVariant(StringListFromPython(Value));
    return QVariant(ToQString(Value));
}

// Converts by the property's declared type rather than the value's, so that the number 1 can set a
// bool, an int or a string property. Object is needed for fonts, where the new value builds on the
// current one.
QVariant FromPython(py::handle Value, QObject* Object, const QMetaProperty& Property) {
    // Enums are handled before the switch because an enum property has a metatype of its own and
    // would match none of the integer cases.
    if (Property.isEnumType()) {
        const QMetaEnum Enum = Property.enumerator();
        if (PyUnicode_Check(Value.ptr())) {
            bool Ok = false;
            const QByteArray Key = ToQString(Value).toUtf8();
            // A flag property takes several keys joined by a vertical bar, a plain enum exactly
            // one. An unknown key clears Ok and is refused by name.
            const int V = Enum.isFlag() ? Enum.keysToValue(Key.constData(), &Ok)
                                        : Enum.keyToValue(Key.constData(), &Ok);
            if (!Ok) throw py::value_error("'" + Key.toStdString() + "' is not a value of " + Enum.name());
            return QVariant(V);
        }
        return QVariant(static_cast<int>(IntegerFromPython(Value)));
    }
    switch (Property.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(PyObject_IsTrue(Value.ptr()) == 1);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // All integer widths travel as one 64-bit QVariant, which the property's write converts to
        // its own type.
        return QVariant(IntegerFromPython(Value));
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(py::cast<double>(py::float_(py::reinterpret_borrow<py::object>(Value))));
    case QMetaType::QString:
        return QVariant(ToQString(Value));
    case QMetaType::QStringList:
        return QVariant(StringListFromPython(Value));
    case QMetaType::QColor:
        return QVariant(ColorFromPython(Value));
    case QMetaType::QFont: {
        // A script gives only the family. Starting from the current font keeps its size, weight
        // and style, and matches ToPython, which reads a font back as its family.
        QFont Font = Property.read(Object).value<QFont>();
        Font.setFamily(ToQString(Value));
        return QVariant(Font);
    }
    default:
        return LooseFromPython(Value);
    }
}

// The reverse of FromPython. Property is passed only for declared properties, where it tells an
// enum from other types; dynamic properties and list elements are converted by the type of their
// value alone.
py::object ToPython(const QVariant& Value, const QMetaProperty* Property = nullptr) {
    // An invalid QVariant reads as None, which differs from the empty optional that ReadQtProperty
    // returns for an unknown name.
    if (!Value.isValid()) return py::none();
    if (Property && Property->isEnumType()) return py::int_(Value.toInt());
    switch (Value.metaType().id()) {
    case QMetaType::Bool:
        return py::bool_(Value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return py::int_(Value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return py::int_(Value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return py::float_(Value.toDouble());
    case QMetaType::QString:
        // The qualified name selects the bridge's own text conversion, as the plain name would
        // find the overload of this unnamed namespace first.
        return ScriptBridge::ToPython(TScriptArg(Value.toString()));
    case QMetaType::QStringList: {
        py::list List;
        for (const QString& S : Value.toStringList())
            List.append(ScriptBridge::ToPython(TScriptArg(S)));
        return List;
    }
    // Recursive, so nested lists come out as nested Python lists.
    case QMetaType::QVariantList: {
        py::list List;
        for (const QVariant& V : Value.toList())
            List.append(ToPython(V));
        return List;
    }
    case QMetaType::QColor:
        return py::int_(FromQColor(Value.value<QColor>()));
    case QMetaType::QFont:
        return ScriptBridge::ToPython(TScriptArg(Value.value<QFont>().family()));
    case QMetaType::QSize:
        return py::make_tuple(Value.toSize().width(), Value.toSize().height());
    case QMetaType::QPoint:
        return py::make_tuple(Value.toPoint().x(), Value.toPoint().y());
    case QMetaType::QRect: {
        const QRect R = Value.toRect();
        return py::make_tuple(R.x(), R.y(), R.width(), R.height());
    }
    case QMetaType::QByteArray: {
        const QByteArray B = Value.toByteArray();
        return py::bytes(B.constData(), static_cast<std::size_t>(B.size()));
    }
    case QMetaType::QObjectStar:
        return WrapComponent(Value.value<QObject*>());
    default:
        break;
    }
    // A pointer to a QObject subclass, such as QWidget*, has its own metatype id and misses the
    // QObjectStar case; the flag catches these, and they come back as components too.
    if (Value.metaType().flags() & QMetaType::PointerToQObject) return WrapComponent(Value.value<QObject*>());
    // Last resort for types that have a text form, such as QUrl or QDate; a type without one reads
    // as None.
    if (Value.canConvert<QString>()) return ScriptBridge::ToPython(TScriptArg(Value.toString()));
    return py::none();
}

// --- Qt properties -----------------------------------------------------------------------------

std::optional<py::object> ReadQtProperty(QObject* Object, const char* Name) {
    const QMetaObject* Meta = Object->metaObject();
    // Covers inherited properties as well, and matches case: "Width" does not find Qt's "width",
    // which is why the design's names reach the alias steps.
    const int Index = Meta->indexOfProperty(Name);
    if (Index >= 0) {
        const QMetaProperty Property = Meta->property(Index);
        return ToPython(Property.read(Object), &Property);
    }
    // Checked by name first, because property() returns an invalid QVariant for an unknown name
    // and could not tell it from a property without a value.
    if (Object->dynamicPropertyNames().contains(QByteArray(Name))) return ToPython(Object->property(Name));
    return std::nullopt;
}

// False means only that the object has no such property, so the caller may try the next source. A
// property that exists but is read-only or rejects the value raises, which ends the search instead
// of letting an alias take the write.
bool WriteQtProperty(QObject* Object, const char* Name, py::handle Value) {
    const QMetaObject* Meta = Object->metaObject();
    const int Index = Meta->indexOfProperty(Name);
    if (Index >= 0) {
        const QMetaProperty Property = Meta->property(Index);
        if (!Property.isWritable())
            throw py::attribute_error("The property '" + std::string(Name) + "' of " + Describe(Object) +
                                      " is read-only");
        if (!Property.write(Object, FromPython(Value, Object, Property)))
            throw py::type_error("Cannot set the property '" + std::string(Name) + "' of " +
                                 Describe(Object) + " to " + py::repr(Value).cast<std::string>());
        return true;
    }
    if (Object->dynamicPropertyNames().contains(QByteArray(Name))) {
        // The return value is no success flag here, since setProperty returns false for every
        // dynamic property. Assigning None passes an invalid QVariant, which makes Qt remove the
        // property from the object.
        Object->setProperty(Name, LooseFromPython(Value));
        return true;
    }
    return false;
}

// Looks at names only and calls no getter, so QtNameFor can probe several candidates without side
// effects.
bool HasQtProperty(QObject* Object, const char* Name) {
    return Object->metaObject()->indexOfProperty(Name) >= 0 ||
           Object->dynamicPropertyNames().contains(QByteArray(Name));
}

// The design's property names and the Qt properties that carry them, first match wins.
struct TAlias {
    const char* Name;
    // Order matters: a QLabel answers Caption with "text", a QGroupBox with "title", and a plain
    // widget with "windowTitle", which every QWidget has and which therefore stands last.
    std::vector<const char*> QtNames;
};

const std::vector<TAlias>& Aliases() {
    static const std::vector<TAlias> Table = {
        {"Caption", {"text", "title", "windowTitle"}},
        {"Text", {"text", "currentText", "plainText"}},
        {"Checked", {"checked"}},
        {"Down", {"down", "checked"}},
        {"Value", {"value"}},
        {"Enabled", {"enabled"}},
        {"Hint", {"toolTip"}},
        {"ItemIndex", {"currentIndex", "currentRow"}},
        {"Color", {"color"}},
        {"Name", {"objectName"}},
    };
    return Table;
}

// Returns the Qt property that carries a design name on this particular object, or null when it
// has none. The pointer refers to a string literal, so it stays valid after the call.
const char* QtNameFor(QObject* Object, const std::string& Name) {
    // A bar check button (an action, or a checkable button) is down while it is checked.
    if (Name == "Down") {
        // Must precede the table: a checkable button has a "down" property too, but that one tells
        // whether it is being pressed, and the table would pick it first.
        if (qobject_cast<QAction*>(Object)) return "checked";
        if (auto* Button = qobject_cast<QAbstractButton*>(Object); Button && Button->isCheckable())
            return "checked";
    }
    for (const TAlias& Alias : Aliases())
        if (Name == Alias.Name) {
            for (const char* QtName : Alias.QtNames)
                if (HasQtProperty(Object, QtName)) return QtName;
            // A design name has one entry in the table, so there is nothing left to search once it
            // matched.
            return nullptr;
        }
    return nullptr;
}

// Size, position, visibility and colour of widgets, which Qt keeps outside writable properties.
std::optional<py::object> ReadWidgetAlias(QWidget* W, const std::string& Name) {
    if (Name == "Width") return py::int_(W->width());
    if (Name == "Height") return py::int_(W->height());
    if (Name == "Left") return py::int_(W->x());
    if (Name == "Top") return py::int_(W->y());
    // The control's own flag, as a hidden window's children still count as visible.
    if (Name == "Visible") return py::bool_(!W->isHidden());
    if (Name == "Color") return py::int_(FromQColor(W->palette().color(W->backgroundRole())));
    return std::nullopt;
}

// The counterpart of ReadWidgetAlias, with the same names. Each size or position write passes the
// other coordinate unchanged, because Qt sets them in pairs. False means the name is not one of
// these.
bool WriteWidgetAlias(QWidget* W, const std::string& Name, py::handle Value) {
    if (Name == "Width")
        W->resize(static_cast<int>(IntegerFromPython(Value)), W->height());
    else if (Name == "Height")
        W->resize(W->width(), static_cast<int>(IntegerFromPython(Value)));
    else if (Name == "Left")
        W->move(static_cast<int>(IntegerFromPython(Value)), W->y());
    else if (Name == "Top")
        W->move(W->x(), static_cast<int>(IntegerFromPython(Value)));
    else if (Name == "Visible")
        W->setVisible(PyObject_IsTrue(Value.ptr()) == 1);
    else if (Name == "Color") {
        QPalette Palette = W->palette();
        // The role that the widget really paints its background with, which is also the one
        // ReadWidgetAlias reads, so a written colour reads back.
        Palette.setColor(W->backgroundRole(), ColorFromPython(Value));
        W->setPalette(Palette);
        // Without this a child widget may leave its background unpainted and the new palette
        // colour would not show.
        W->setAutoFillBackground(true);
    } else
        return false;
    return true;
}

// Searches the whole subtree, not just direct children, by exact object name. Unnamed objects have
// an empty name, so an empty request is answered with null rather than with one of them.
QObject* FindChildByName(QObject* Object, const std::string& Name) {
    if (Name.empty()) return nullptr;
    return Object->findChild<QObject*>(QString::fromStdString(Name));
}

// --- label property table ----------------------------------------------------------------------

py::object LabelValueToPython(const TPropValue& Value) {
    return std::visit(
        [](const auto& V) -> py::object {
            using T = std::decay_t<decltype(V)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return py::none();
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return py::int_(static_cast<long long>(V));
            else if constexpr (std::is_same_v<T, bool>)
                return py::bool_(V);
            else if constexpr (std::is_same_v<T, double>)
                return py::float_(V);
            else if constexpr (std::is_same_v<T, std::string>)
                return ScriptBridge::ToPython(TScriptArg(V));
            else {
                // The remaining alternative is the list of names, which becomes a list of strings.
                py::list List;
                for (const std::string& S : V)
                    List.append(ScriptBridge::ToPython(TScriptArg(S)));
                return List;
            }
        },
        Value);
}

TPropValue LabelValueFromPython(py::handle Value) {
    PyObject* O = Value.ptr();
    if (O == Py_None) return std::monostate();
    // Tested before int for the same subclass reason as in LooseFromPython; the property table
    // keeps bool and integer as separate alternatives.
    if (PyBool_Check(O)) return O == Py_True;
    if (PyLong_Check(O)) return static_cast<std::int64_t>(IntegerFromPython(Value));
    if (PyFloat_Check(O)) return PyFloat_AsDouble(O);
    if (PyUnicode_Check(O)) return ToUtf8(Value);
    // Bytes are taken over as they are, without any decoding.
    if (PyBytes_Check(O))
        return std::string(PyBytes_AS_STRING(O), static_cast<std::size_t>(PyBytes_GET_SIZE(O)));
    // Sets are accepted as well; they have no defined order, so the names arrive in whatever order
    // Python iterates them.
    if (PyList_Check(O) || PyTuple_Check(O) || PySet_Check(O) || PyFrozenSet_Check(O)) {
        std::vector<std::string> Names;
        for (py::handle Item : py::reinterpret_borrow<py::iterable>(Value))
            Names.push_back(ToUtf8(Item));
        return Names;
    }
    throw py::type_error("A label property takes None, bool, int, float, str or a list of names, not " +
                         std::string(Py_TYPE(O)->tp_name));
}

// Yields the value for a full property path and a new TLabelPathRef for a path that leads further.
// For an unknown path the error text is empty on purpose: the caller knows the full context and
// supplies the message.
py::object GetLabelPath(TAALabel* Label, const std::string& Path) {
    if (FindLabelProperty(Path)) return LabelValueToPython(GetLabelProperty(*Label, Path));
    if (IsLabelPropertyPrefix(Path)) return py::cast(TLabelPathRef{Label, Path});
    throw py::attribute_error("");
}

void SetLabelPath(TAALabel* Label, const std::string& Path, py::handle Value) {
    if (FindLabelProperty(Path)) {
        SetLabelProperty(*Label, Path, LabelValueFromPython(Value));
        return;
    }
    // An intermediate object cannot be replaced as a whole. This error carries a text, and that is
    // how the LabelPath setter tells it from the empty one for an unknown path.
    if (IsLabelPropertyPrefix(Path))
        throw py::attribute_error("'" + Path + "' of " + Describe(Label) +
                                  " is an object; set its properties");
    throw py::attribute_error("");
}

// --- attribute access --------------------------------------------------------------------------

[[noreturn]] void NoSuchAttribute(QObject* Object, const std::string& Name) {
    // AttributeError is the type Python's hasattr() and getattr() with a default rely on, so a
    // missing name must not raise anything else.
    throw py::attribute_error(Describe(Object) + " has no attribute '" + Name + "'");
}

py::object GetComponentAttr(const TComponentRef& Ref, const std::string& Name) {
    QObject* Object = Live(Ref.Object);
    // Python's own protocol names (__len__, __iter__, ...) are never components or properties.
    if (Name.size() > 1 && Name[0] == '_' && Name[1] == '_') NoSuchAttribute(Object, Name);
    // On the form, components come before the form's own properties, so a child named like a Qt
    // property hides it. On other objects children are the last resort below.
    if (Ref.IsForm)
        if (QObject* Child = FindChildByName(Object, Name)) return WrapComponent(Child);
    if (TAALabel* Label = AsLabel(Object)) {
        // The property table comes before the label's methods and its Qt properties, so a design
        // path is never shadowed by them.
        if (FindLabelProperty(Name) || IsLabelPropertyPrefix(Name)) return GetLabelPath(Label, Name);
        // The functions below are created anew at each access and can be stored by the script.
        // They capture this guard instead of the raw pointer, and each call goes through Live, so
        // calling one after the label is gone raises.
        QPointer<QObject> Guard(Label);
        if (Name == "Paint")
            return py::cpp_function([Guard] { static_cast<TAALabel*>(Live(Guard))->Paint(); });
        if (Name == "SaveToFile")
            return py::cpp_function([Guard](py::object FileName) {
                static_cast<TAALabel*>(Live(Guard))->SaveToFile(ToUtf8(FileName));
            });
        // A design written as a whole renders once, at the outermost EndUpdate.
        if (Name == "BeginUpdate")
            return py::cpp_function([Guard] { static_cast<TAALabel*>(Live(Guard))->BeginUpdate(); });
        if (Name == "EndUpdate")
            return py::cpp_function([Guard] { static_cast<TAALabel*>(Live(Guard))->EndUpdate(); });
        // A picture property's encoded file as (bytes, name), or None when it holds no picture or its
        // file was too large to keep.
        if (Name == "PictureData")
            return py::cpp_function([Guard](const std::string& Path) -> py::object {
                const TPicture& P = GetLabelPicture(*static_cast<TAALabel*>(Live(Guard)), Path);
                // Both cases give None: no picture at all, and a picture whose encoded bytes are
                // not held.
                if (P.Empty() || P.Graphic()->SourceData.empty()) return py::none();
                const auto& G = *P.Graphic();
                return py::make_tuple(
                    py::bytes(reinterpret_cast<const char*>(G.SourceData.data()), G.SourceData.size()),
                    py::str(G.SourceName));
            });
        // A whole design in one change: CAPTION, {path: value} and {picture path: (bytes, name) or
        // None}; one render at the end. Any refusal (a bad value, a picture, the memory limit of the
        // final picture) leaves the label as it was and raises.
        if (Name == "ApplyDesign")
            return py::cpp_function([Guard](py::object Caption, py::dict Values, py::dict Pictures) {
                TAALabel& L = *static_cast<TAALabel*>(Live(Guard));
                // All writes run inside one transaction, and an exception from any of them has to
                // leave the lambda for it to notice, so do not catch errors in the loops.
                TDesignState::Transaction(L, [&] {
                    for (auto Item : Values)
                        SetLabelProperty(L, ToUtf8(Item.first), LabelValueFromPython(Item.second));
                    for (auto Item : Pictures) {
                        const std::string Path = ToUtf8(Item.first);
                        if (Item.second.is_none()) {
                            SetLabelPicture(L, Path, TPicture());
                            continue;
                        }
                        const py::tuple Pair = py::reinterpret_borrow<py::tuple>(Item.second);
                        const std::string_view View = py::bytes(Pair[0]);
                        SetLabelPictureData(L, Path, std::vector<std::uint8_t>(View.begin(), View.end()),
                                            ToUtf8(Pair[1]));
                    }
                    // Written last, so it wins over a "Caption" entry in Values. None leaves the
                    // caption to whatever the values set, or as it was.
                    if (!Caption.is_none()) SetLabelProperty(L, "Caption", TPropValue(ToUtf8(Caption)));
                });
            });
        // Decodes a picture file's bytes into a picture property (empty bytes clear it), with the
        // decoders and memory budget of a file; the label is unchanged when they refuse it.
        if (Name == "SetPictureData")
            return py::cpp_function([Guard](const std::string& Path, py::bytes Data, py::object PicName) {
                // The view points into the Python bytes object, so the data is copied into a
                // vector that can be moved on to the label.
                const std::string_view View(Data);
                std::vector<std::uint8_t> Bytes(View.begin(), View.end());
                SetLabelPictureData(*static_cast<TAALabel*>(Live(Guard)), Path, std::move(Bytes),
                                    PicName.is_none() ? std::string("picture") : ToUtf8(PicName));
            });
    }
    // An exact Qt name wins over a design alias; since Qt's names start in lower case and the
    // design's in upper case, the two rarely meet.
    if (auto Value = ReadQtProperty(Object, Name.c_str())) return *Value;
    if (const char* QtName = QtNameFor(Object, Name))
        if (auto Value = ReadQtProperty(Object, QtName)) return *Value;
    if (QWidget* Widget = qobject_cast<QWidget*>(Object))
        if (auto Value = ReadWidgetAlias(Widget, Name)) return *Value;
    // For objects that are not widgets, such as a QAction, whose visibility is an ordinary Qt
    // property. Widgets were answered by the step above.
    if (Name == "Visible")
        if (auto Value = ReadQtProperty(Object, "visible")) return *Value;
    if (!Ref.IsForm)
        if (QObject* Child = FindChildByName(Object, Name)) return WrapComponent(Child);
    NoSuchAttribute(Object, Name);
}

// Follows the order of GetComponentAttr so that a name is written where it is read. Children are
// left out: a component can be reached by name but not replaced by assignment.
void SetComponentAttr(const TComponentRef& Ref, const std::string& Name, py::handle Value) {
    QObject* Object = Live(Ref.Object);
    if (TAALabel* Label = AsLabel(Object))
        if (FindLabelProperty(Name) || IsLabelPropertyPrefix(Name)) {
            SetLabelPath(Label, Name, Value);
            return;
        }
    if (WriteQtProperty(Object, Name.c_str(), Value)) return;
    if (const char* QtName = QtNameFor(Object, Name))
        if (WriteQtProperty(Object, QtName, Value)) return;
    if (QWidget* Widget = qobject_cast<QWidget*>(Object))
        if (WriteWidgetAlias(Widget, Name, Value)) return;
    if (Name == "Visible" && WriteQtProperty(Object, "visible", Value)) return;
    NoSuchAttribute(Object, Name);
}

py::list NameList(const std::vector<std::string>& Names) {
    py::list List;
    for (const std::string& Name : Names)
        List.append(py::str(Name));
    return List;
}

// What dir() shows in the console: the names a script can use on the component.
std::vector<std::string> ComponentNames(const TComponentRef& Ref) {
    QObject* Object = Live(Ref.Object);
    std::vector<std::string> Names;
    if (Ref.IsForm)
        for (QObject* Child : Object->findChildren<QObject*>())
            if (!Child->objectName().isEmpty()) Names.push_back(Child->objectName().toStdString());
    if (AsLabel(Object)) {
        for (const std::string& Name : LabelPropertyNames(""))
            Names.push_back(Name);
        Names.insert(Names.end(), {"Paint", "SaveToFile", "BeginUpdate", "EndUpdate", "PictureData",
                                   "SetPictureData", "ApplyDesign"});
    }
    // Lists an alias only when this object has a Qt property behind it, so dir() on a label
    // without a checked state does not offer Checked.
    for (const TAlias& Alias : Aliases())
        if (QtNameFor(Object, Alias.Name)) Names.push_back(Alias.Name);
    if (Object->isWidgetType())
        Names.insert(Names.end(), {"Width", "Height", "Left", "Top", "Visible", "Color"});
    const QMetaObject* Meta = Object->metaObject();
    for (int I = 0; I < Meta->propertyCount(); ++I)
        Names.push_back(Meta->property(I).name());
    // The sources overlap, for instance Color can come from both the aliases and the widget names.
    // unique removes only adjacent duplicates, so the sort has to come first.
    std::sort(Names.begin(), Names.end());
    Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
    return Names;
}

} // namespace

// Makes a new wrapper at each call, owned by Python, while the QObject stays with its Qt owner. A
// null pointer becomes None.
py::object WrapComponent(QObject* Object, bool IsForm) {
    if (!Object) return py::none();
    return py::cast(TComponentRef{Object, IsForm});
}

// The inverse of WrapComponent: None gives null, a foreign type raises TypeError and a destroyed
// component raises RuntimeError, so a non-null result was alive at the time of the call.
QObject* UnwrapComponent(py::handle Wrapper) {
    if (Wrapper.is_none()) return nullptr;
    if (!py::isinstance<TComponentRef>(Wrapper)) throw py::type_error("A component or None was expected");
    return Live(py::cast<TComponentRef&>(Wrapper).Object);
}

void DefineComponentTypes(py::module_& Spam) {
    // Gives scripts built-in exception types to catch: a refused property value is a ValueError, a
    // file failure an OSError. Other exceptions leave the handler again, and pybind11 offers them
    // to its remaining translators.
    py::register_exception_translator([](std::exception_ptr Pending) {
        try {
            if (Pending) std::rethrow_exception(Pending);
        } catch (const EPropertyError& E) {
            PyErr_SetString(PyExc_ValueError, E.what());
        } catch (const EFileError& E) {
            PyErr_SetString(PyExc_OSError, E.what());
        }
    });

    // Python calls __getattr__ only after its normal lookup has failed, so ClassName and the
    // methods defined here are found first. __setattr__ in contrast receives every assignment.
    py::class_<TComponentRef>(Spam, "Component")
        .def("__getattr__",
             [](const TComponentRef& Ref, const std::string& Name) { return GetComponentAttr(Ref, Name); })
        .def("__setattr__", [](const TComponentRef& Ref, const std::string& Name,
                               py::object Value) { SetComponentAttr(Ref, Name, Value); })
        .def("__repr__",
             [](const TComponentRef& Ref) {
                 // Tests the pointer itself instead of calling Live, so that printing a stale
                 // wrapper in the console does not raise.
                 if (!Ref.Object) return std::string("<destroyed component>");
                 return "<component " + Describe(Ref.Object.data()) + ">";
             })
        .def("__eq__",
             [](const TComponentRef& A, py::object B) {
                 // Compares the objects behind the wrappers, since two reads of the same component
                 // give two wrappers. IsForm takes no part, and a value of another type is simply
                 // unequal.
                 return py::isinstance<TComponentRef>(B) && py::cast<TComponentRef&>(B).Object == A.Object;
             })
        .def("__hash__", [](const TComponentRef& Ref) { return std::hash<const void*>()(Ref.Object.data()); })
        .def_property_readonly(
            "ClassName",
            [](const TComponentRef& Ref) { return std::string(Live(Ref.Object)->metaObject()->className()); })
        .def("__dir__", [](const TComponentRef& Ref) { return NameList(ComponentNames(Ref)); });

    py::class_<TLabelPathRef>(Spam, "LabelPath")
        .def("__getattr__",
             [](const TLabelPathRef& Ref, const std::string& Name) {
                 // The cast needs no type check because GetLabelPath is the one place that creates
                 // a TLabelPathRef, and it does so from a TAALabel.
                 auto* Label = static_cast<TAALabel*>(Live(Ref.Label));
                 // The path grows by one step per access: for Label.Effect.FontEffect.Shadow it is
                 // "Effect", then "Effect.FontEffect", then "Effect.FontEffect.Shadow", and the
                 // table is asked again at each step.
                 const std::string Path = Ref.Path + "." + Name;
                 try {
                     return GetLabelPath(Label, Path);
                 } catch (const py::attribute_error&) {
                     // Replaces the empty error of GetLabelPath with one that names the label and
                     // the full path, not just the last part.
                     throw py::attribute_error(Describe(Label) + " has no property '" + Path + "'");
                 }
             })
        .def("__setattr__",
             [](const TLabelPathRef& Ref, const std::string& Name, py::object Value) {
                 auto* Label = static_cast<TAALabel*>(Live(Ref.Label));
                 const std::string Path = Ref.Path + "." + Name;
                 try {
                     SetLabelPath(Label, Path, Value);
                 } catch (const py::attribute_error& E) {
                     // A non-empty text is SetLabelPath's own explanation about intermediate
                     // objects and passes on unchanged; only the empty one is replaced below.
                     if (*E.what()) throw;
                     throw py::attribute_error(Describe(Label) + " has no property '" + Path + "'");
                 }
             })
        .def("__repr__", [](const TLabelPathRef& Ref) { return "<label properties " + Ref.Path + ">"; })
        .def("__dir__", [](const TLabelPathRef& Ref) { return NameList(LabelPropertyNames(Ref.Path)); });
}

} // namespace ScriptBridge
