// Question-bank update: merges an update file (new chapters, questions, articles and key
// points) into the bank in one transaction, after a backup of the bank.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Tfrmstxz;
}

class Tfrmstxz : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmstxz(QWidget* parent = nullptr);
    ~Tfrmstxz() override;

    std::unique_ptr<Ui::Tfrmstxz> ui;

    void epFocusButton1Click();
    void SpeedButton1Click();
    // Merges the update file at path; says how it went in the program's words.
    void Merge(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
};

extern Tfrmstxz* frmstxz;
