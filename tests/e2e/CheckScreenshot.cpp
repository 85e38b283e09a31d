// Checks the designer's own window picture (with the geometry it saved beside it) and the outside
// capture of the whole screen: the frame has its designed size, the preview shows ink centred in a
// white area, and the symbol library tree is on screen with rows drawn in it.
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <cstdio>
#include <cstdlib>

namespace {
int Failures = 0;

void Check(bool Condition, const char* What) {
    std::printf("%s: %s\n", Condition ? "ok" : "FAILED", What);
    if (!Condition) ++Failures;
}

QRect RectOf(const QJsonObject& Parts, const char* Name) {
    const QJsonObject R = Parts[Name].toObject();
    return {R["x"].toInt(), R["y"].toInt(), R["width"].toInt(), R["height"].toInt()};
}

// Pixels clearly darker than the white page: ink, text or lines.
int InkPixels(const QImage& Image, const QRect& Area) {
    int Count = 0;
    const QRect R = Area.intersected(Image.rect());
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x) {
            const QRgb P = Image.pixel(x, y);
            if (qRed(P) + qGreen(P) + qBlue(P) < 3 * 255 - 240) ++Count;
        }
    return Count;
}

int WhitePixels(const QImage& Image, const QRect& Area) {
    int Count = 0;
    const QRect R = Area.intersected(Image.rect());
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++Count;
    return Count;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s WINDOW.png ROOT.png [UNTITLED]\n", argv[0]);
        return 2;
    }
    // The name of an unsaved document in the language the designer ran in.
    const QString Untitled = argc == 4 ? QString::fromUtf8(argv[3]) : QString("Untitled");
    const QImage Window(argv[1]);
    QFile JsonFile(QString(argv[1]) + ".json");
    Check(!Window.isNull(), "the designer saved its window");
    Check(JsonFile.open(QIODevice::ReadOnly), "the designer saved the geometry of its parts");
    if (Window.isNull() || !JsonFile.isOpen()) return 1;
    const QJsonObject Parts = QJsonDocument::fromJson(JsonFile.readAll()).object();

    Check(Window.size() == QSize(791, 590), "the window is 791 x 590");
    Check(Parts["caption"].toString() == Untitled + QString::fromUtf8("[*] \u2014 Glyphora"), "the caption names the untitled document and the program");

    const QRect Preview = RectOf(Parts, "preview");
    const QRect Label = RectOf(Parts, "label");
    Check(Preview.width() > 300 && Preview.height() > 300, "the preview takes the middle of the window");
    Check(WhitePixels(Window, Preview) > Preview.width() * Preview.height() / 2, "the preview area is white");
    const int Ink = InkPixels(Window, Label);
    std::printf("ink pixels in the symbol: %d of %d\n", Ink, Label.width() * Label.height());
    Check(Ink > 300, "the preview shows the symbol's ink");
    Check(std::abs(Label.center().x() - (Preview.left() + Preview.width() / 2)) <= 2 &&
              std::abs(Label.center().y() - (Preview.top() + Preview.height() / 2)) <= 2,
          "the symbol is centred in the preview");

    const QRect Tree = RectOf(Parts, "tree");
    Check(Parts["tree"].toObject()["visible"].toBool() && Tree.width() >= 150 && Tree.height() >= 300,
          "the symbol library tree is visible on the left");
    Check(Tree.right() < Preview.left(), "the library sits left of the preview");
    Check(Parts["treeRows"].toInt() > 10, "the scripts filled the library");
    Check(InkPixels(Window, Tree) > 1000, "the library tree shows rows of text");

    const QImage Root(argv[2]);
    Check(!Root.isNull() && Root.width() >= 791 && Root.height() >= 590, "the outside screen capture exists");
    Check(!Root.isNull() && InkPixels(Root, Root.rect()) > 2000, "the screen shows the designer");
    return Failures == 0 ? 0 : 1;
}
