/*
 * Declares the panel frame shared by the family. It offers setters for the title, logos, carrier
 * and card labels and the demo lamp, plus signals that report the common buttons. The widgets are
 * protected members that subclasses may reach.
 */
#ifndef VK5927FP_APP_H
#define VK5927FP_APP_H

#include <QWidget>

class QCloseEvent;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;
class vk5927fp_About;
class vk5927fp_led;

// The main window frame every panel of the family shares: the title strip
// with logos, the panel's central area and the column of common controls.
class vk5927fp_app : public QWidget
{
    Q_OBJECT

public:
    vk5927fp_app();
    ~vk5927fp_app() override;

    void setMainLayout(QLayout *layout);
    void setTitle(const QString &text);
    void setLxiLogo(bool lxi);
    void clearLogo();
    void setSlotText(const QString &text, const QString &whatsThis);
    void setFcText(const QString &text, const QString &whatsThis);
    void setDemo(bool demo);
    void showAutoscale(bool show);
    void showIdentify(bool show);
    void centerOnScreen();

signals:
    // Emitted with the new checked state after the button text has been switched to ON or OFF.
    void autoscaleToggled(bool status);
    void identToggled(bool status);
    void startSingle();
    void breakSingle();
    void startCont();
    void stopCont();
    // Emitted on every click of Reset Device; a panel connects it to its own reset handling.
    void resetPressed();

public slots:
    void enterWIT();
    void userBreak();
    void enableStart();

private slots:
    void autoscaleToggledSlot(bool status);
    void identToggledSlot(bool status);
    void startToggledSlot(bool status);
    void startContToggledSlot(bool status);

protected:
    void closeEvent(QCloseEvent *event) override;

    QPushButton *helpButton;
    QPushButton *autoscaleButton;
    // Null until a subclass builds an About box; the frame itself never connects aboutButton to
    // it.
    vk5927fp_About *aboutBox = nullptr;
    QPushButton *aboutButton;
    QWidget *centralWidget;
    // Set true at the end of the constructor; decides where setMainLayout puts a layout.
    bool centralFlag = false;
    QLabel *titleLabel;
    QLabel *carrierLogoLabel;
    QLabel *slotLabel;
    QLabel *fcLabel;
    vk5927fp_led *activeLed;
    QPushButton *closeButton;
    QLabel *autoscaleLabel;
    QVBoxLayout *buttonColumn;
    QLabel *identifyLabel;
    QPushButton *identifyButton;
    QPushButton *resetButton;
    QPushButton *startButton;
    QPushButton *contButton;
};

#endif
