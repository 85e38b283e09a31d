// The effect toolbars "Other", "Shadow" and "Effect" with their items, which show the same settings
// as the settings panel with their own ranges. Like the panel, the items only report a change
// (SettingsChanged); the scripts copy values between the toolbars and the panel.
#pragma once

#include <QObject>
#include <QToolButton>
#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QSpinBox;
class QToolBar;
class TStyleCombo;
class TStyleGallery;

// A colour combo: a button showing its caption on the current colour's swatch, with a drop-down of
// standard colours and, when asked for, a button for any other colour. Scripts read and write Color.
// Setting the colour it already has raises no change.
class TColorCombo : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY ColorChanged)
public:
    TColorCombo(const QString& Name, const QString& Caption, bool CustomButton, QWidget* Parent = nullptr);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Color);
    // The custom-colour button's dialog, replaceable for tests. nullopt: cancelled.
    std::function<std::optional<QColor>(const QColor& Initial)> ChooseColor;
    void ChooseCustomColor();

    static const std::vector<std::pair<const char*, QColor>>& StandardColors();

signals:
    void ColorChanged(const QColor& Color);

private:
    void Repaint();
    QString FCaption;
    QColor FColor = Qt::black;
};

class TEffectToolbars : public QObject {
    Q_OBJECT
public:
    // Creates the items (the check buttons are actions of Window, so menus can show them too).
    TEffectToolbars(QMainWindow& Window, const TStyleGallery& Gallery);
    // Adds "Other" to the current toolbar row, then "Shadow" and "Effect" on a row of their own.
    void AddToolbars(QMainWindow& Window);

    QToolBar *Other = nullptr, *Shadow = nullptr, *Effect = nullptr;
    TStyleCombo* dxbStyle;
    TColorCombo *dxbForegroundColor, *dxbBackgroundColor, *dxbShadowColor;
    QSpinBox* dxbSize;
    QAction *dxbShadowEnabled, *dxbHorzMirror, *dxbVertMirror, *dxbOuline;
    QSpinBox *dxbBlur, *dxbAlpha, *dxbXOffset, *dxbYOffset;
    QSpinBox *dxbOtherBlur, *dxbOtherAlpha, *dxbOtherAngle, *dxbNoise, *dxbSpray;

    // EnableShadowItems: the five items that only mean something with a shadow.
    void EnableShadowItems(bool Enabled);
    QList<QObject*> ShadowItems() const;
    QList<QObject*> Items() const; // every item that raises SettingsChanged

    // How long typing must pause before a typed number applies (milliseconds).
    static constexpr int TypingPauseMs = 150;

signals:
    // The toolbar change event (OnToolbarSettingsChanged) with the item that changed.
    void SettingsChanged(QObject* Sender);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QSpinBox* SpinEdit(const QString& Name, const QString& Caption, int Min, int Max, int Digits);
    QAction* CheckButton(QMainWindow& Window, const QString& Name, const QString& Caption, const QString& Icon);
};
