// About window "KALMIO-Info": title, version, the maker's contact details and logo,
// and the system information.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The maker's web site, opened by a click on the logo.
inline constexpr const char* kMakerHomepage = "https://www.holtar-sensor.example/";

class frmInfo1 : public QDialog {
    Q_OBJECT
public:
    explicit frmInfo1(QWidget* parent = nullptr);

    QLabel* lblTitle() const { return title_; }
    QLabel* lblVersion() const { return version_; }
    QPlainTextEdit* Text1() const { return text_; }
    QToolButton* UserControl11() const { return logo_; }
    QPushButton* cmdSysInfo() const { return sysInfo_; }
    QPushButton* cmdOK() const { return ok_; }

    void StartSysInfo();
    // The system's information as shown by "&System-Info...".
    static QString SystemInformation();

signals:
    // Asks to open an address in the default browser (the logo).
    void homepageRequested(const QUrl& url);

private:
    QLabel* title_ = nullptr;
    QLabel* version_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QToolButton* logo_ = nullptr;
    QPushButton* sysInfo_ = nullptr;
    QPushButton* ok_ = nullptr;
};
