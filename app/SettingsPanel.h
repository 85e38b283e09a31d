// The settings panel: pages of controls, one per effect setting, that the application scripts read
// and write by their object names. The panel itself maps nothing to the preview; it reports a change
// (UpdateControlExecute) and leaves the rest to the window and the scripts.
//
// Every control here raises its change signal only when its value really changes: a script that
// writes a control's current value back causes no event, which is what ends the exchange between the
// panel and the toolbars.
#pragma once

#include <QFrame>
#include <memory>
#include <QImage>
#include <QTabWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TStyleGallery;

// A colour shape: a swatch whose fill colour is the value. Scripts read and write it as Color.
class TColorShape : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY ColorChanged)
public:
    explicit TColorShape(const QString& Name, QWidget* Parent = nullptr);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Color); // compares first
    QSize sizeHint() const override { return {52, 20}; }

signals:
    void ColorChanged(const QColor& Color);
    void MouseDown(Qt::MouseButton Button);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    QColor FColor = Qt::black;
};

// The texture picture: drawn stretched to fit. FileName is the picture file it was loaded from (empty
// when there is none): the scripts hand that file to the preview.
struct TGraphic;
class TPicturePreview : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName NOTIFY PictureChanged)
    Q_PROPERTY(bool Empty READ Empty)
    Q_PROPERTY(int Serial READ Serial)
public:
    explicit TPicturePreview(QWidget* Parent = nullptr);
    QString FileName() const { return FFileName; }
    bool Empty() const { return FImage.isNull(); }
    const QImage& Image() const { return FImage; }
    // Counts the user's choices (a file loaded, the picture cleared): the scripts hand the preview's
    // file to the label only when it is a new choice, never because the two merely differ.
    int Serial() const { return FSerial; }
    // Decodes with the renderer's own picture loader. Throws (EFileError, EResourceLimit) when the
    // file cannot be read; the picture is then unchanged.
    void LoadFromFile(const QString& FileName);
    void Clear();
    // Shows the label's picture after it changed behind the panel (a document, an undo); no choice of
    // the user's, so the serial stays.
    void ShowGraphic(const std::shared_ptr<const TGraphic>& Graphic);
    QSize sizeHint() const override { return {120, 90}; }

signals:
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString FFileName;
    QImage FImage;
    int FSerial = 0;
};

// The filter list of the texture picture dialog: the classic bitmap entry first, then the other
// formats the picture loader reads.
QStringList TexturePictureFilters();

// The page control's tabs on as many rows as the panel's width needs (a plain tab bar would either
// widen the panel to fit all six or hide some behind scroll arrows).
class TTabRows : public QWidget {
    Q_OBJECT
public:
    TTabRows(QTabWidget& Pages, int PerRow, QWidget* Parent = nullptr);

protected:
    void changeEvent(QEvent* Event) override;

private:
    void Restyle();
    QTabWidget& FPages;
};

class TSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsPanel(QWidget* Parent = nullptr);

    QTabWidget* pgcTexture; // the pages; their tabs are the rows above them
    int count() const { return pgcTexture->count(); }
    QWidget* widget(int Index) const { return pgcTexture->widget(Index); }
    int currentIndex() const { return pgcTexture->currentIndex(); }
    void setCurrentIndex(int Index) { pgcTexture->setCurrentIndex(Index); }

    // The dialogs, replaceable so that tests choose without a modal window. nullopt: cancelled.
    std::function<std::optional<QColor>(const QColor& Initial)> ChooseColor;
    std::function<std::optional<QString>()> ChoosePicture;
    // Where the picture dialog opens ("" the current folder); it follows the user's last choice.
    QString LastPictureFolder;
    // How the panel reports a failure it cannot pass on (a picture that cannot be read).
    std::function<void(const QString&)> ReportError;

    // Colour pick of the five shapes: only the left button, only for a shape.
    void spShadowMouseDown(QObject* Sender, Qt::MouseButton Button);
    // Group switch of cbShadow, cbTexture, cbGradual: the rest of the check box's group box follows
    // its state, then one update.
    void cbShadowClick(QObject* Sender);
    void btnOpenPicClick();
    void btnClearPicClick();

    // "&General"
    QGroupBox* GroupBox1;
    QLabel* Label15;
    QSpinBox* seFontSize;
    QLabel *Label13, *Label14;
    TColorShape *spForeground, *spBackground;
    QGroupBox* TntGroupBox1;
    QRadioButton *rbHigh, *rbqNormal, *rbLow, *rbNone;
    QLineEdit* edFontName;
    QToolButton* btntestbtn;
    // "&Styles"
    TStyleGallery* ievPreviewBox;
    // "S&hadow"
    QGroupBox* gbShadow;
    QCheckBox* cbShadow;
    QLabel *Label5, *Label1, *Label2, *Label3, *Label4;
    TColorShape* spShadow;
    QSpinBox *seShadowBlur, *seShadowAlpha, *seOffsetX, *seOffsetY;
    // "&Texture"
    QGroupBox* gbTexture;
    QCheckBox* cbTexture;
    QRadioButton *rbTile, *rbStretched, *rbCenter, *rbNormal;
    TPicturePreview* imTexturePreview;
    QPushButton *btnOpenPic, *btnClearPic;
    // "G&radual"
    QGroupBox* gbGradual;
    QCheckBox* cbGradual;
    QLabel *Label10, *Label6;
    TColorShape *spStartColor, *spEndColor;
    QRadioButton *rbLeftToRight, *rbRightToLeft, *rbTopToBottom, *rbBottomToTop, *rbCenterToLR, *rbCenterToTB;
    // "&Other"
    QGroupBox* gbOther;
    QLabel *Label7, *Label8, *Label12, *Label9, *Label11;
    QSpinBox *seBlur, *seAlpha, *seAngle, *seNoise, *seSpray;
    QCheckBox *cbOutline, *cbHorzMirror, *cbVertMirror;
    // "Text &Layout"
    QGroupBox* gbLayout;
    QLabel *laLetterSpacing, *laLineSpacing, *laWarpAmount;
    QSpinBox *seLetterSpacing, *seLineSpacing, *seWarpAmount;
    QCheckBox* cbVertical;
    QRadioButton *rbWarpNone, *rbWarpArc, *rbWarpWave;

signals:
    // The update event of the panel's controls and of a gallery selection (OnUpdateControlExecute).
    void UpdateControlExecute();

private:
    QWidget* CreateGeneralPage();
    QWidget* CreateStylesPage();
    QWidget* CreateShadowPage();
    QWidget* CreateTexturePage();
    QWidget* CreateGradualPage();
    QWidget* CreateOtherPage();
    // The layer styles' pages; their controls are found by name (cbStroke, seStrokeWidth, ...).
    QWidget* CreateStrokePage();
    QWidget* CreateGlowPage();
    QWidget* CreateInsidePage(); // inner shadow and bevel
    // A switch whose section's other controls follow it; one update per click.
    QCheckBox* SectionSwitch(const QString& Name, const QString& Caption, const QString& Tip, QGroupBox* Section);
    QWidget* CreateLayoutPage();
    QSpinBox* SpinEdit(const QString& Name, int Min, int Max, int Digits, QWidget* Parent);
    QRadioButton* Radio(const QString& Name, const QString& Caption, QWidget* Parent, bool Update);
    QCheckBox* Check(const QString& Name, const QString& Caption, QWidget* Parent, bool GroupSwitch);
    TColorShape* Shape(const QString& Name, QWidget* Parent);
};
