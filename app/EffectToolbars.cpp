// The effect toolbars and their items.
#include "app/EffectToolbars.h"

#include "app/Icons.h"
#include "app/StyleGallery.h"

#include <algorithm>
#include <QAction>
#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QToolBar>
#include <QWidgetAction>

namespace {
// Caption is taken by value because remove edits the string in place. Every ampersand goes, not
// just the first, and outer spaces are trimmed, so "X " becomes the hint "X".
QString HintOf(QString Caption) {
    return Caption.remove('&').trimmed();
}

QPixmap Swatch(const QColor& Color, QSize Size) {
    QPixmap Pixmap(Size);
    // A new QPixmap holds undefined pixels, and the rounded rectangle leaves the corners
    // unpainted, so they must be cleared first.
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QColor(0x80, 0x80, 0x80));
    Painter.setBrush(Color);
    // The half-pixel offset puts the one-pixel outline on pixel centres: at 14 by 14 the rectangle
    // runs from 0.5 to 13.5 and its stroke fills the edge pixels exactly, with nothing cut off.
    Painter.drawRoundedRect(QRectF(0.5, 0.5, Size.width() - 1, Size.height() - 1), 2, 2);
    return Pixmap;
}

// A caption in front of a toolbar control, as the bar shows a captioned item.
QLabel* ItemCaption(const QString& Caption, QWidget* Control, QWidget* Parent) {
    auto* Label = new QLabel(Caption.trimmed(), Parent);
    // EnableShadowItems finds the label again by this name, the control's name plus "Caption". The
    // control must therefore be named before it gets here, and the suffix must stay the same in
    // both places.
    Label->setObjectName(Control->objectName() + "Caption");
    Label->setToolTip(HintOf(Caption));
    Label->setContentsMargins(4, 0, 2, 0);
    Label->setBuddy(Control);
    return Label;
}
} // namespace

// --- colour combo ------------------------------------------------------------------------------

const std::vector<std::pair<const char*, QColor>>& TColorCombo::StandardColors() {
    // Built on the first call and shared by all combos. The names are only marked for translation
    // here; tr is applied where they are shown, so the table doesn't depend on the language. The
    // order is the order of the cells in the popup.
    static const std::vector<std::pair<const char*, QColor>> Colors = {
        {QT_TRANSLATE_NOOP("TColorCombo", "Black"), QColor(0, 0, 0)},         {QT_TRANSLATE_NOOP("TColorCombo", "Maroon"), QColor(0x80, 0, 0)},      {QT_TRANSLATE_NOOP("TColorCombo", "Green"), QColor(0, 0x80, 0)},
        {QT_TRANSLATE_NOOP("TColorCombo", "Olive"), QColor(0x80, 0x80, 0)},   {QT_TRANSLATE_NOOP("TColorCombo", "Navy"), QColor(0, 0, 0x80)},        {QT_TRANSLATE_NOOP("TColorCombo", "Purple"), QColor(0x80, 0, 0x80)},
        {QT_TRANSLATE_NOOP("TColorCombo", "Teal"), QColor(0, 0x80, 0x80)},    {QT_TRANSLATE_NOOP("TColorCombo", "Gray"), QColor(0x80, 0x80, 0x80)},  {QT_TRANSLATE_NOOP("TColorCombo", "Silver"), QColor(0xC0, 0xC0, 0xC0)},
        {QT_TRANSLATE_NOOP("TColorCombo", "Red"), QColor(0xFF, 0, 0)},        {QT_TRANSLATE_NOOP("TColorCombo", "Lime"), QColor(0, 0xFF, 0)},        {QT_TRANSLATE_NOOP("TColorCombo", "Yellow"), QColor(0xFF, 0xFF, 0)},
        {QT_TRANSLATE_NOOP("TColorCombo", "Blue"), QColor(0, 0, 0xFF)},       {QT_TRANSLATE_NOOP("TColorCombo", "Fuchsia"), QColor(0xFF, 0, 0xFF)}, {QT_TRANSLATE_NOOP("TColorCombo", "Aqua"), QColor(0, 0xFF, 0xFF)},
        {QT_TRANSLATE_NOOP("TColorCombo", "White"), QColor(0xFF, 0xFF, 0xFF)}};
    return Colors;
}

// Builds the popup once: a grid of the standard colours and, with CustomButton, an entry that
// leads to ChooseColor. Both routes end in SetColor, so the icon, the hint and the signal are
// handled in one place. The closing Repaint gives the button its first icon and text, without a
// signal.
TColorCombo::TColorCombo(const QString& Name, const QString& Caption, bool CustomButton, QWidget* Parent)
    : QToolButton(Parent), FCaption(Caption) {
    setObjectName(Name);
    setToolTip(HintOf(Caption));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(14, 14));
    setStyleSheet("QToolButton::menu-indicator { subcontrol-origin: padding;"
                  " subcontrol-position: center right; }"
                  "QToolButton { padding-right: 10px; }");
    auto* Menu = new QMenu(this);
    Menu->setObjectName(Name + "Menu");
    auto* Grid = new QWidget(Menu);
    auto* Layout = new QGridLayout(Grid);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->setSpacing(3);
    int I = 0;
    for (const auto& [Text, Color] : StandardColors()) {
        auto* Cell = new QToolButton(Grid);
        // The untranslated name is used, so the object name, such as "dxbShadowColor_Black", is
        // the same in each language.
        Cell->setObjectName(Name + "_" + Text);
        Cell->setAutoRaise(true);
        Cell->setIcon(Swatch(Color, QSize(16, 16)));
        Cell->setToolTip(tr(Text));
        // A structured binding can't be captured by a lambda before C++20; the copy also gives
        // each cell its own colour.
        const QColor Chosen = Color;
        connect(Cell, &QToolButton::clicked, this, [this, Menu, Chosen] {
            // A click on a widget embedded in a menu doesn't close the menu by itself. It closes
            // before the colour is set, so slots of ColorChanged run with the popup already gone.
            Menu->close();
            SetColor(Chosen);
        });
        // Eight cells to a row: Gray, index 7, ends the first row and Silver, index 8, starts the
        // second at column 0.
        Layout->addWidget(Cell, I / 8, I % 8);
        ++I;
    }
    auto* GridAction = new QWidgetAction(Menu);
    GridAction->setDefaultWidget(Grid);
    Menu->addAction(GridAction);
    if (CustomButton) {
        Menu->addSeparator();
        QAction* More = Menu->addAction(tr("More Colors..."));
        More->setObjectName(Name + "Custom");
        connect(More, &QAction::triggered, this, &TColorCombo::ChooseCustomColor);
    }
    setMenu(Menu);
    // Held as a replaceable function, so a caller can supply a colour without the dialog. A
    // cancelled dialog returns an invalid QColor, which becomes nullopt here.
    ChooseColor = [this](const QColor& Initial) -> std::optional<QColor> {
        const QColor Chosen = QColorDialog::getColor(Initial, window(), HintOf(FCaption));
        if (!Chosen.isValid()) return std::nullopt;
        return Chosen;
    };
    Repaint();
}

// The colour is reduced to opaque RGB before the comparison, since QColor's equality also looks at
// alpha and colour model; a half-transparent red over an opaque red is thus no change. Setting the
// same colour again emits nothing, which keeps two-way updates from looping. FColor and the button
// are up to date before the signal goes out.
void TColorCombo::SetColor(const QColor& Color) {
    const QColor Opaque(Color.rgb());
    if (Opaque == FColor) return;
    FColor = Opaque;
    Repaint();
    emit ColorChanged(FColor);
}

// An empty ChooseColor makes this a no-op, and a cancel leaves the colour as it is.
void TColorCombo::ChooseCustomColor() {
    if (!ChooseColor) return;
    if (const std::optional<QColor> Chosen = ChooseColor(FColor)) SetColor(*Chosen);
}

void TColorCombo::Repaint() {
    setIcon(Swatch(FColor, QSize(14, 14)));
    setText(FCaption.trimmed());
    // The hex form is the fallback: #FF8000 isn't in the table and shows as it is, while #FF0000
    // is replaced by the translated "Red".
    QString Name = FColor.name(QColor::HexRgb).toUpper();
    for (const auto& [Text, Standard] : StandardColors())
        if (Standard == FColor) Name = tr(Text);
    setToolTip(HintOf(FCaption) + ": " + Name);
}

// --- toolbars ----------------------------------------------------------------------------------

TEffectToolbars::TEffectToolbars(QMainWindow& Window, const TStyleGallery& Gallery) : QObject(&Window) {
    setObjectName("EffectToolbars");
    dxbOuline = CheckButton(Window, "dxbOuline", tr("Outline"), "format-text-outline");
    dxbVertMirror = CheckButton(Window, "dxbVertMirror", tr("VertMirror"), "object-flip-vertical");
    dxbHorzMirror = CheckButton(Window, "dxbHorzMirror", tr("HorzMirror"), "object-flip-horizontal");
    dxbShadowEnabled = CheckButton(Window, "dxbShadowEnabled", tr("Shadow"), "weather-overcast");

    // The combos and spin edits are created without a parent; AddToolbars puts them on its bars,
    // which then own them.
    dxbStyle = new TStyleCombo(Gallery);
    dxbStyle->setToolTip(tr("Style"));
    dxbForegroundColor = new TColorCombo("dxbForegroundColor", tr("Foreground"), true);
    dxbBackgroundColor = new TColorCombo("dxbBackgroundColor", tr("Background"), false);
    dxbShadowColor = new TColorCombo("dxbShadowColor", tr("Shadow Color"), false);
    for (TColorCombo* Combo : {dxbForegroundColor, dxbBackgroundColor, dxbShadowColor})
        connect(Combo, &TColorCombo::ColorChanged, this, [this, Combo] { emit SettingsChanged(Combo); });
    // The designed 99 pixels, or what the caption needs in the desktop's font and language.
    for (TColorCombo* Combo : {dxbForegroundColor, dxbBackgroundColor})
        Combo->setFixedWidth(std::max(99, Combo->sizeHint().width()));
    // The shadow colour sits at the end of a full row: its swatch alone, the caption as its hint.
    dxbShadowColor->setToolButtonStyle(Qt::ToolButtonIconOnly);

    // The last argument is the number of digits to leave room for, without the sign, and should
    // fit the larger limit: 1200 needs 4.
    dxbSize = SpinEdit("dxbSize", tr("Size"), 0, 1200, 4);
    // SpinEdit has already fixed the width, so width() is the computed one and 58 is only a lower
    // bound.
    dxbSize->setFixedWidth(std::max(58, dxbSize->width()));
    dxbBlur = SpinEdit("dxbBlur", tr("Blur"), 0, 255, 3);
    dxbAlpha = SpinEdit("dxbAlpha", tr("Alpha"), 0, 100, 3);
    // The trailing space is part of the translation key; it is trimmed for both the hint and the
    // visible caption.
    dxbXOffset = SpinEdit("dxbXOffset", tr("X "), -20, 20, 2);
    dxbYOffset = SpinEdit("dxbYOffset", tr("Y"), -20, 20, 2);
    dxbOtherBlur = SpinEdit("dxbOtherBlur", tr("Blur"), 0, 100, 3);
    dxbOtherAlpha = SpinEdit("dxbOtherAlpha", tr("Alpha"), 0, 100, 3);
    dxbOtherAngle = SpinEdit("dxbOtherAngle", tr("Angle"), -360, 360, 3);
    dxbNoise = SpinEdit("dxbNoise", tr("Noise"), 0, 255, 3);
    dxbSpray = SpinEdit("dxbSpray", tr("Spray"), 0, 255, 3);
}

// Listens to toggled rather than triggered, so a setChecked from code that changes the state also
// emits SettingsChanged. Code that copies settings into the items has to allow for that.
QAction* TEffectToolbars::CheckButton(QMainWindow& Window, const QString& Name, const QString& Caption,
                                      const QString& Icon) {
    auto* Action = new QAction(AppIcon(Icon), Caption, &Window);
    Action->setObjectName(Name);
    Action->setCheckable(true);
    Action->setToolTip(HintOf(Caption));
    Action->setStatusTip(HintOf(Caption));
    connect(Action, &QAction::toggled, this, [this, Action] { emit SettingsChanged(Action); });
    return Action;
}

// A change is announced either at once or after a pause, depending on the edit's "typing"
// property, which eventFilter sets from the keys. While the Pause timer runs, a typed value is
// still waiting to be announced.
QSpinBox* TEffectToolbars::SpinEdit(const QString& Name, const QString& Caption, int Min, int Max, int Digits) {
    auto* Edit = new QSpinBox;
    Edit->setObjectName(Name);
    Edit->setRange(Min, Max);
    Edit->setValue(0);
    Edit->setToolTip(HintOf(Caption));
    // AddToolbars reads this property to build the label in front of the edit.
    Edit->setProperty("Caption", Caption);
    Edit->setAccelerated(true);
    // A negative minimum needs one more character for the sign: -20 to 20 with 2 digits reserves
    // the width of "888".
    const int Chars = Digits + (Min < 0 ? 1 : 0);
    Edit->setFixedWidth(Edit->fontMetrics().horizontalAdvance(QString(Chars, '8')) + 21);
    // The arrows, the wheel and the keyboard's up and down apply at once. Typed digits apply as the
    // user types, once a short pause shows the number is complete (Enter or leaving the edit apply
    // at once): taking every keystroke would apply "1" and "12" on the way to "120".
    auto* Pause = new QTimer(Edit);
    Pause->setObjectName(Name + "Typing");
    Pause->setSingleShot(true);
    Pause->setInterval(TypingPauseMs);
    connect(Pause, &QTimer::timeout, this, [this, Edit] { emit SettingsChanged(Edit); });
    // Connected after setValue, so the starting value isn't announced. While typing, each change
    // restarts the timer: "1", "12" and "120" in quick succession give one SettingsChanged, with
    // 120. The property is unset at first, which reads as false, so changes apply at once until a
    // key is typed.
    connect(Edit, &QSpinBox::valueChanged, this, [this, Edit, Pause] {
        if (Edit->property("typing").toBool()) {
            Pause->start();
            return;
        }
        // A step made during the pause is announced together with the typed value; a timer left
        // running would announce it a second time.
        Pause->stop();
        emit SettingsChanged(Edit);
    });
    // Runs on Enter and on loss of focus. Only a running timer means something is still
    // unannounced, so leaving an untouched edit, or one whose pause has already ended, emits
    // nothing.
    connect(Edit, &QSpinBox::editingFinished, this, [this, Edit, Pause] {
        Edit->setProperty("typing", false);
        if (!Pause->isActive()) return;
        Pause->stop();
        emit SettingsChanged(Edit);
    });
    // Keys may reach the spin box or its inner line edit, so both are watched; seeing the same key
    // twice just sets the same flag again.
    Edit->installEventFilter(this);
    if (Edit->findChild<QLineEdit*>()) Edit->findChild<QLineEdit*>()->installEventFilter(this);
    return Edit;
}

// Only notes what kind of key was pressed and never consumes the event. The filter runs before the
// spin box handles the key, so the flag is already right when valueChanged follows.
bool TEffectToolbars::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        // For the inner line edit the flag belongs on its parent, the spin box, where the
        // valueChanged handler reads it.
        QObject* Owner = qobject_cast<QLineEdit*>(Watched) ? Watched->parent() : Watched;
        if (auto* Spin = qobject_cast<QSpinBox*>(Owner)) {
            const auto* Key = static_cast<QKeyEvent*>(Event);
            // Steps (arrows, page keys) apply at once; characters are typing.
            const bool Step = Key->key() == Qt::Key_Up || Key->key() == Qt::Key_Down ||
                              Key->key() == Qt::Key_PageUp || Key->key() == Qt::Key_PageDown;
            // Backspace and Delete carry no printable text, so they are tested by key code below.
            // Enter matches neither branch and leaves the flag to editingFinished.
            const bool Typed = !Key->text().isEmpty() && Key->text().at(0).isPrint();
            if (Step)
                Spin->setProperty("typing", false);
            else if (Typed || Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Delete)
                Spin->setProperty("typing", true);
        }
    }
    return QObject::eventFilter(Watched, Event);
}

// Call once, after the constructor has made the items. The order of the calls is the order on
// screen, from left to right within a bar.
void TEffectToolbars::AddToolbars(QMainWindow& Window) {
    auto MakeBar = [&Window](const char* Name, const QString& Title) {
        auto* Bar = new QToolBar(Title, &Window);
        // QMainWindow's saveState and restoreState identify toolbars by object name, so renaming a
        // bar detaches it from a saved layout.
        Bar->setObjectName(Name);
        Bar->setIconSize(QSize(16, 16));
        Bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Tight spacing: the captions already keep the items apart, and both rows must fit the
        // window's default width.
        Bar->layout()->setSpacing(1);
        Window.addToolBar(Qt::TopToolBarArea, Bar);
        return Bar;
    };
    // Works for controls from SpinEdit, which carry the "Caption" property; the style combo has
    // none and gets its label by hand below.
    auto Captioned = [](QToolBar* Bar, QWidget* Control) {
        Bar->addWidget(ItemCaption(Control->property("Caption").toString(), Control, Bar));
        Bar->addWidget(Control);
    };

    Other = MakeBar("Other", tr("Other"));
    Other->addAction(dxbOuline);
    dxbStyle->setParent(Other);
    Other->addWidget(ItemCaption(tr("Style"), dxbStyle, Other));
    Other->addWidget(dxbStyle);
    Other->addSeparator();
    Other->addWidget(dxbForegroundColor);
    Other->addWidget(dxbBackgroundColor);
    Captioned(Other, dxbSize);
    Other->addSeparator();
    Other->addAction(dxbVertMirror);
    Other->addAction(dxbHorzMirror);

    // The shadow and the other effects share the second row, so that every item stays in view.
    Window.addToolBarBreak(Qt::TopToolBarArea);
    Shadow = MakeBar("Shadow", tr("Shadow"));
    Shadow->addAction(dxbShadowEnabled);
    Captioned(Shadow, dxbYOffset);
    Captioned(Shadow, dxbXOffset);
    Captioned(Shadow, dxbBlur);
    Captioned(Shadow, dxbAlpha);
    Shadow->addWidget(dxbShadowColor);

    Effect = MakeBar("Effect", tr("Effect"));
    for (QSpinBox* Edit : {dxbOtherAngle, dxbOtherAlpha, dxbOtherBlur, dxbNoise, dxbSpray})
        Captioned(Effect, Edit);
    // "Shadow" starts up, so its items start disabled; the first copy from the panel sets both.
    EnableShadowItems(dxbShadowEnabled->isChecked());
}

// Holds widgets only, as EnableShadowItems casts each entry to QWidget without a check. The
// "Shadow" button stays out: it is an action, and it must remain usable to switch the others back
// on.
QList<QObject*> TEffectToolbars::ShadowItems() const {
    return {dxbShadowColor, dxbBlur, dxbAlpha, dxbXOffset, dxbYOffset};
}

// Mixes widgets and actions, so a caller has to find out the type of each entry before using it.
// The style combo isn't among them.
QList<QObject*> TEffectToolbars::Items() const {
    return {dxbForegroundColor, dxbBackgroundColor, dxbSize,      dxbShadowEnabled, dxbShadowColor,
            dxbBlur,            dxbAlpha,           dxbXOffset,   dxbYOffset,       dxbOtherBlur,
            dxbOtherAlpha,      dxbOtherAngle,      dxbNoise,     dxbSpray,         dxbHorzMirror,
            dxbVertMirror,      dxbOuline};
}

// Captions are looked up among the children of the item's parent, so they follow only once
// AddToolbars has placed the items; before that just the items change. The shadow colour has no
// caption label, so its lookup gives null and is skipped.
void TEffectToolbars::EnableShadowItems(bool Enabled) {
    for (QObject* Item : ShadowItems()) {
        auto* Widget = static_cast<QWidget*>(Item);
        Widget->setEnabled(Enabled);
        // The caption goes grey with its item.
        if (auto* Caption = Widget->parentWidget() ? Widget->parentWidget()->findChild<QLabel*>(
                                                         Widget->objectName() + "Caption")
                                                   : nullptr)
            Caption->setEnabled(Enabled);
    }
}
