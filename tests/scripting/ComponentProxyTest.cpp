// MainForm and its components as the scripts see them, on a small window built in code.
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"
#include "tests/scripting/ScriptHostFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Drives Qt widgets through script statements and checks that a write in the scripts reaches the
// real widget and that a read brings its state back. The setup fills an unshown window with named
// widgets and an action, hands it to the host and then imports MainForm, through which the test
// statements reach the window. A name such as seAlpha leads to a component, and a further name to
// a property, a method or, on the label, a nested property group. Script variables with a leading
// underscore carry values from one batch of statements to a later check.
class MainFormTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        Window.setObjectName("frmGlyphora");
        Window.setWindowTitle("Glyphora 3.7");
        auto* Central = new QWidget(&Window);
        Window.setCentralWidget(Central);
        Alpha = new QSpinBox(Central);
        Alpha->setObjectName("seAlpha");
        Alpha->setRange(0, 100);
        FontName = new QLineEdit(Central);
        FontName->setObjectName("edFontName");
        Shadow = new QCheckBox("Shadow", Central);
        Shadow->setObjectName("cbShadow");
        Style = new QComboBox(Central);
        Style->setObjectName("dxbStyle");
        Style->addItems({"one", "two", "three"});
        Result = new QLabel("result", Central);
        Result->setObjectName("laDictResult");
        Mirror = new QAction("VertMirror", &Window);
        Mirror->setObjectName("dxbVertMirror");
        Mirror->setCheckable(true);
        Label = new TAALabel(Central);
        Label->setObjectName("AALabel1");
        Label->Loaded();
        // The window goes to the host before the import, and the import puts MainForm into the
        // scripts' globals, so later statements can use the name without a prefix.
        Host().SetMainForm(Window);
        Host().ExecStatements("from spam import MainForm");
    }

    // The text of the exception a statement raises in the scripts, "" when it raises none.
    std::string ScriptException(const std::string& Statement) {
        // The statement is pasted behind a four-space indent inside the try block, so it has to be
        // a single line; a second line would lose its indentation. The assignment of '' is reached
        // when nothing was raised, otherwise the handler stores the type name and message, as in
        // "ValueError: ...". Either way _exc is set afresh, so no result of an earlier call is
        // read.
        Host().ExecStatements(
            "try:\n    " + Statement +
            "\n    _exc = ''\nexcept Exception as e:\n    _exc = type(e).__name__ + ': ' + str(e)\n");
        return Host().EvalText("_exc");
    }

    // Owns the components below through Qt parenting, directly or through the central widget, so
    // the raw pointers are never deleted in a teardown. As a member of the derived class it is
    // destroyed before the base part of the fixture.
    QMainWindow Window;
    QSpinBox* Alpha = nullptr;
    QLineEdit* FontName = nullptr;
    QCheckBox* Shadow = nullptr;
    QComboBox* Style = nullptr;
    QLabel* Result = nullptr;
    QAction* Mirror = nullptr;
    TAALabel* Label = nullptr;
};

} // namespace

TEST_F(MainFormTest, SpinEditValueWriteFiresItsChangeSignal) {
    // The spin box starts at 0 and emits valueChanged on a real change, so the write of 30 must
    // give exactly one signal.
    QSignalSpy Spy(Alpha, &QSpinBox::valueChanged);
    Host().ExecStatements("MainForm.seAlpha.Value = 30");
    EXPECT_EQ(Alpha->value(), 30);
    ASSERT_EQ(Spy.count(), 1);
    EXPECT_EQ(Spy.at(0).at(0).toInt(), 30);
    EXPECT_EQ(Host().EvalText("MainForm.seAlpha.Value"), "30");
    // A float is rounded half to even, as everywhere else in the program.
    Host().ExecStatements("MainForm.seAlpha.Value = 12.5");
    // Rounding half up would give 13; the even neighbour of 12.5 is 12.
    EXPECT_EQ(Alpha->value(), 12);
}

TEST_F(MainFormTest, NonFiniteNumberForAnIntegerIsAValueError) {
    // Both start values differ from what a silent conversion would likely leave behind: 40 is
    // neither end of the 0 to 100 range, so a clamped infinity would show in the checks after the
    // loop.
    Alpha->setValue(40);
    // The central widget has no layout, so the width set here stays until something resizes the
    // edit again.
    FontName->resize(60, FontName->height());
    for (const char* Statement :
         {"MainForm.seAlpha.Value = float('nan')", "MainForm.seAlpha.Value = float('inf')",
          "MainForm.edFontName.Width = float('-inf')"}) {
        const std::string Error = ScriptException(Statement);
        EXPECT_NE(Error.find("ValueError"), std::string::npos) << Statement << ": " << Error;
    }
    EXPECT_EQ(Alpha->value(), 40);
    EXPECT_EQ(FontName->width(), 60);
}

TEST_F(MainFormTest, EditTextAndDesignNamesMapOntoQtProperties) {
    QSignalSpy Spy(FontName, &QLineEdit::textChanged);
    // The compiler turns the escapes into the two characters themselves, so the script source
    // holds UTF-8 text and the comparison decodes the same bytes with fromUtf8.
    Host().ExecStatements("MainForm.edFontName.Text = '\u5b8b\u4f53'");
    EXPECT_EQ(FontName->text(), QString::fromUtf8("\u5b8b\u4f53"));
    EXPECT_EQ(Spy.count(), 1);
    EXPECT_EQ(Host().EvalText("MainForm.edFontName.Text"), "\u5b8b\u4f53");

    QSignalSpy Toggled(Shadow, &QCheckBox::toggled);
    Host().ExecStatements("MainForm.cbShadow.Checked = True\n_c = MainForm.cbShadow.Caption");
    EXPECT_TRUE(Shadow->isChecked());
    EXPECT_EQ(Toggled.count(), 1);
    EXPECT_EQ(Host().EvalText("_c"), "Shadow");

    // ItemIndex counts from zero, so 2 selects the third item, and Text then reads "three".
    Host().ExecStatements("MainForm.dxbStyle.ItemIndex = 2\nMainForm.laDictResult.Caption = ''");
    EXPECT_EQ(Style->currentIndex(), 2);
    EXPECT_EQ(Result->text(), "");
    EXPECT_EQ(Host().EvalText("MainForm.dxbStyle.Text"), "three");

    Host().ExecStatements("MainForm.edFontName.Hint = 'tip'\nMainForm.edFontName.Enabled = False\n"
                          "MainForm.edFontName.Visible = False\nMainForm.edFontName.Width = 77");
    EXPECT_EQ(FontName->toolTip(), "tip");
    EXPECT_FALSE(FontName->isEnabled());
    // The window is never shown, so isVisible would be false for any child. isHidden tells whether
    // this widget itself was hidden, which is the flag that the script's Visible has to follow.
    EXPECT_TRUE(FontName->isHidden());
    EXPECT_EQ(FontName->width(), 77);
    EXPECT_EQ(Host().EvalText("MainForm.edFontName.Visible"), "False");
    EXPECT_EQ(Host().EvalText("MainForm.cbShadow.Visible"), "True"); // its own flag, window not shown
    // Qt's own property names work as well.
    Host().ExecStatements("MainForm.seAlpha.maximum = 255");
    EXPECT_EQ(Alpha->maximum(), 255);
}

TEST_F(MainFormTest, ActionsAreComponentsAndDownIsChecked) {
    QSignalSpy Spy(Mirror, &QAction::toggled);
    // Mirror was made checkable in the setup; without that, QAction ignores a request to become
    // checked and no toggled signal would come.
    Host().ExecStatements("MainForm.dxbVertMirror.Down = True");
    EXPECT_TRUE(Mirror->isChecked());
    EXPECT_EQ(Spy.count(), 1);
    EXPECT_EQ(Host().EvalText("MainForm.dxbVertMirror.Caption"), "VertMirror");
    // A checkable tool button is down while checked too.
    auto* Button = new QToolButton(Window.centralWidget());
    Button->setObjectName("dxbShadowEnabled");
    Button->setCheckable(true);
    QSignalSpy Toggled(Button, &QToolButton::toggled);
    // QToolButton has a down property of its own, which changes the pressed look without emitting
    // toggled. The signal count therefore proves that Down reached the checked state. The integer
    // 1 is accepted as a boolean and reads back as True. The button was added after SetMainForm,
    // so its name must be found at the time of access.
    Host().ExecStatements("MainForm.dxbShadowEnabled.Down = 1");
    EXPECT_TRUE(Button->isChecked());
    EXPECT_EQ(Toggled.count(), 1);
    EXPECT_EQ(Host().EvalText("MainForm.dxbShadowEnabled.Down"), "True");
}

TEST_F(MainFormTest, WindowPropertiesComeAfterComponentNames) {
    EXPECT_EQ(Host().EvalText("MainForm.Caption"), "Glyphora 3.7");
    Host().ExecStatements("MainForm.Caption = 'Glyphora doc'");
    EXPECT_EQ(Window.windowTitle(), "Glyphora doc");
    EXPECT_EQ(Host().EvalText("MainForm.Name"), "frmGlyphora");
    // Each side of the comparison fetches the component anew, so equality has to hold between two
    // separate lookups of the same widget.
    EXPECT_EQ(Host().EvalText("str(MainForm.seAlpha == MainForm.seAlpha)"), "True");
}

TEST_F(MainFormTest, DirListsComponentsAndProperties) {
    // Three levels are listed: the form with its components and own properties, the label with
    // properties and methods, and a nested group reached by path.
    Host().ExecStatements(
        "_d = dir(MainForm)\n_l = dir(MainForm.AALabel1)\n_s = dir(MainForm.AALabel1.Effect.FontEffect)");
    for (const char* Name : {"seAlpha", "edFontName", "dxbVertMirror", "AALabel1", "Caption"})
        EXPECT_EQ(Host().EvalText(std::string("str('") + Name + "' in _d)"), "True") << Name;
    for (const char* Name : {"Effect", "Font", "Caption", "Paint", "SaveToFile"})
        EXPECT_EQ(Host().EvalText(std::string("str('") + Name + "' in _l)"), "True") << Name;
    EXPECT_EQ(Host().EvalText("str('Shadow' in _s and 'Blur' in _s)"), "True");
}

TEST_F(MainFormTest, UnknownNamesRaiseAttributeErrorNamingComponentAndAttribute) {
    const std::string OnForm = ScriptException("MainForm.NoSuchControl");
    EXPECT_NE(OnForm.find("AttributeError"), std::string::npos) << OnForm;
    EXPECT_NE(OnForm.find("frmGlyphora"), std::string::npos) << OnForm;
    EXPECT_NE(OnForm.find("NoSuchControl"), std::string::npos) << OnForm;
    const std::string OnControl = ScriptException("MainForm.seAlpha.Bogus = 1");
    EXPECT_NE(OnControl.find("AttributeError"), std::string::npos) << OnControl;
    EXPECT_NE(OnControl.find("seAlpha"), std::string::npos) << OnControl;
    EXPECT_NE(OnControl.find("Bogus"), std::string::npos) << OnControl;
    // hasattr returns False just for an AttributeError and lets other exceptions through. The
    // right side of the "or" runs after that False, so the exact NameError shows that the missing
    // name was reported in the way Python expects.
    EXPECT_EQ(ScriptException("hasattr(MainForm, 'NoSuchThing') or _no_such_thing_"),
              "NameError: name '_no_such_thing_' is not defined");
    // QLineEdit declares undoAvailable without a setter, so the name is found but the write has to
    // be refused with a message of its own.
    const std::string ReadOnly = ScriptException("MainForm.edFontName.undoAvailable = True");
    EXPECT_NE(ReadOnly.find("read-only"), std::string::npos) << ReadOnly;
}

TEST_F(MainFormTest, LabelPropertiesGoThroughTheTableByPath) {
    // The fourth statement keeps the FontEffect group in _fx and writes Alpha through it. The 55
    // must arrive in the label itself, so a group is a view of the label's properties and not a
    // detached copy.
    Host().ExecStatements("MainForm.AALabel1.Effect.FontEffect.Shadow.Blur = 30\n"
                          "MainForm.AALabel1.Effect.FontEffect.Shadow.Enabled = True\n"
                          "MainForm.AALabel1.Caption = '\u6c49'\n"
                          "_fx = MainForm.AALabel1.Effect.FontEffect\n_fx.Alpha = 55\n"
                          "MainForm.AALabel1.Effect.Quality = 'aqHigh'");
    // std::get throws when the variant holds another type, so these checks cover the stored type
    // as well as the value.
    EXPECT_EQ(std::get<std::int64_t>(GetLabelProperty(*Label, "Effect.FontEffect.Shadow.Blur")), 30);
    EXPECT_EQ(std::get<std::int64_t>(GetLabelProperty(*Label, "Effect.FontEffect.Alpha")), 55);
    EXPECT_TRUE(std::get<bool>(GetLabelProperty(*Label, "Effect.FontEffect.Shadow.Enabled")));
    EXPECT_EQ(Label->Caption(), u"\u6c49");
    EXPECT_EQ(Host().EvalText("MainForm.AALabel1.Effect.FontEffect.Shadow.Blur"), "30");
    EXPECT_EQ(Host().EvalText("MainForm.AALabel1.Effect.Quality"), "aqHigh");
    EXPECT_EQ(Host().EvalText("MainForm.AALabel1.Caption"), "\u6c49");
    Host().ExecStatements("MainForm.AALabel1.Font.Name = 'Song'");
    EXPECT_EQ(Host().EvalText("MainForm.AALabel1.Font.Name"), "Song");

    const std::string Unknown = ScriptException("MainForm.AALabel1.Effect.FontEffect.Shadow.Bogus = 1");
    EXPECT_NE(Unknown.find("AttributeError"), std::string::npos) << Unknown;
    // The message has to carry the whole path below the label, since Bogus alone would not tell
    // which nested group was meant.
    EXPECT_NE(Unknown.find("Effect.FontEffect.Shadow.Bogus"), std::string::npos) << Unknown;
    const std::string BadValue = ScriptException("MainForm.AALabel1.Effect.Quality = 'aqNope'");
    EXPECT_NE(BadValue.find("ValueError"), std::string::npos) << BadValue;
}

TEST_F(MainFormTest, LabelMethodsPaintAndSaveToFile) {
    const std::string File = (TScriptHostEnvironment::Folder() / "label.bmp").string();
    // The path goes into a raw Python string, so a backslash in it is not read as an escape.
    Host().ExecStatements("MainForm.AALabel1.Caption = 'A'\nMainForm.AALabel1.Paint()\n"
                          "MainForm.AALabel1.SaveToFile(r'" +
                          File + "')");
    EXPECT_TRUE(std::filesystem::exists(File));
    // The two headers of a common BMP take 14 + 40 = 54 bytes, so a larger file holds more than
    // headers.
    EXPECT_GT(std::filesystem::file_size(File), 54u);
}

TEST_F(MainFormTest, CreateComponentMakesLabelsOwnedByTheirOwner) {
    // One label gets the form as owner and the other gets None. The first is renamed from the
    // script so that findChild can look it up by its object name.
    Host().ExecStatements("import spam\n_l = spam.CreateComponent('TAALabel', MainForm)\n"
                          "_l.Name = 'ScriptLabel'\n_l.Effect.FontEffect.Blur = 7\n"
                          "_free = spam.CreateComponent('TAALabel', None)\n_free.Caption = 'x'");
    auto* Made = Window.findChild<TAALabel*>("ScriptLabel");
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->parent(), &Window);
    EXPECT_EQ(std::get<std::int64_t>(GetLabelProperty(*Made, "Effect.FontEffect.Blur")), 7);
    EXPECT_EQ(Host().EvalText("_l.ClassName"), "TAALabel");
    const std::string Unknown = ScriptException("spam.CreateComponent('TNoSuch', None)");
    EXPECT_NE(Unknown.find("TNoSuch"), std::string::npos) << Unknown;
    // Both variables live in the scripts' globals; deleting them drops these references before the
    // window is destroyed.
    Host().ExecStatements("del _l, _free");
}

TEST_F(MainFormTest, DestroyedComponentRaisesInsteadOfCrashing) {
    Host().ExecStatements("_kept = MainForm.laDictResult");
    // The widget's destructor takes it out of its parent's child list, so the window will not
    // delete it a second time. Result dangles from here on, while _kept still refers to the
    // component from the script side.
    delete Result;
    const std::string Text = ScriptException("_kept.Caption");
    EXPECT_NE(Text.find("destroyed"), std::string::npos) << Text;
    Host().ExecStatements("del _kept");
}
