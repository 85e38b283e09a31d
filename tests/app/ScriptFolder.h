// A throw-away program folder with small application scripts, so that tests see exactly which
// script functions the window calls and in which order.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline void WriteText(const QString& Path, const QByteArray& Text) {
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(Path));
    File.write(Text);
}

// Libs/ stubs for the two modules the window imports by name.
inline void WriteLibs(const QString& Folder) {
    QDir(Folder).mkpath("Libs");
    WriteText(Folder + "/Libs/pinyin_simple.py", "def getWordPinYin(text):\n    return 'py'\n");
    WriteText(Folder + "/Libs/vtsymbols.py", "class Tree:\n    nodes = []\ng_SymbolTree = Tree()\n");
}

// Scripts that record every call the window makes, build the example library tree, and set a
// settings control from RefreshControl (which must not bounce back as an update).
inline const char* RecordingGui() {
    return R"PY(import spam
calls = ['gui']
temp_files = []

class FontManagerStub:
    def _UninstallFonts(self):
        calls.append('_UninstallFonts')
    def GetCount(self):
        return 0
FontManager = FontManagerStub()

def GuiInit():
    calls.append('GuiInit')
    spam.AddNode('A', 'A-sym', 'a-py', 'a-mean')
    spam.AddSubNode('A1', 'A1-sym', 'a1-py', 'a1-mean')
    spam.AddNode('A2', 'A2-sym', 'a2-py', 'a2-mean')
    spam.NodeMoveUp()
    spam.AddNode('B', 'B-sym', 'b-py', 'b-mean')
    spam.AddSubNode('B1', 'B1-sym', 'b1-py', 'b1-mean')
    spam.AddNode('three', 'strings', 'only')
    spam.AddSubNode(1, 2, 3, 4)
def GuiFini():
    calls.append('GuiFini')
def GetFontName(index):
    calls.append('GetFontName(%d)' % index)
    return 'DejaVu Sans'
def SaveCurrentEffectAsDefaultEffect():
    calls.append('SaveCurrentEffectAsDefaultEffect')
def SyncSettingsPanelToToolBar():
    calls.append('SyncSettingsPanelToToolBar')
def RefreshControl():
    calls.append('RefreshControl')
    spam.MainForm.seFontSize.Value = spam.MainForm.seFontSize.Value + 7
def GetFontIndex():
    calls.append('GetFontIndex')
    return 0
def UpdateControl():
    calls.append('UpdateControl')
def GetTempFiles():
    return temp_files
)PY";
}
