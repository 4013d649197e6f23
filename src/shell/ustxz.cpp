/*
 * Bank update dialog: the learner picks or types the path of an update file, and epFocusButton1
 * passes it to Merge. Merge opens the file on ADOCn2 and checks it against the bank on ADOCn1. It
 * then takes and prunes a backup, merges, and makes the data module forget unsaved figures,
 * reporting each outcome through ShowDlg. done closes ADOCn2.
 */
#include "ustxz.h"

#include "backup.h"
#include "bankupdate.h"
#include "common.h"
#include "dm.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "ui_ustxz.h"
#include "windowframe.h"
#include "windowkit.h"

#include <QButtonGroup>
#include <QShowEvent>

Tfrmstxz* frmstxz = nullptr;

namespace {

// Layout 1 gives a single 确定 button. Callers pass page 0 after success, 1 for notices and 2 after
// failures.
void tell(const QString& title, const QString& text, int page)
{
    ShowDlg(title, text, 1, page, QStringLiteral("NO"));
}

} // namespace

Tfrmstxz::Tfrmstxz(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmstxz>())
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    // The one update method stays chosen whatever the learner clicks or types.
    auto* methods = new QButtonGroup(this);
    methods->addButton(ui->RadioItem0);
    methods->setExclusive(true);
    setFixedSize(
        desktop::fittedSize(ScreenMode == QLatin1String("800") ? QSize(500, 290) : QSize(540, 310), this));
    connect(ui->epFocusButton1, &QPushButton::clicked, this, Guarded([this] { epFocusButton1Click(); }));
    connect(ui->SpeedButton1, &QToolButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    connect(ui->epFocusButton3, &QPushButton::clicked, this, &QDialog::close);
}

Tfrmstxz::~Tfrmstxz()
{
    if (frmstxz == this) frmstxz = nullptr;
}

void Tfrmstxz::SpeedButton1Click()
{
    const desktop::FileRequest request{.save = false,
                                       .title = QStringLiteral("选择升级文件"),
                                       .filter = QStringLiteral("升级文件(*.mdb);;所有文件(*.*)"),
                                       .purpose = QStringLiteral("update")};
    // A cancelled file dialog gives an empty path, and the field keeps what it held.
    const QString path = desktop::chooseFile(this, request).path;
    if (!path.isEmpty()) ui->Edit1->setText(path);
}

void Tfrmstxz::epFocusButton1Click()
{
    const QString path = ui->Edit1->text().trimmed();
    if (path.isEmpty()) {
        tell(QStringLiteral("提示"), QStringLiteral("请点击文件夹按钮选择升级文件！"), 1);
        return;
    }
    // The path is not checked here; a file that cannot be opened is reported by Merge.
    Merge(path);
}

void Tfrmstxz::Merge(const QString& path)
{
    db::Connection& update = DM1->ADOCn2;
    bankupdate::UpdateId id;
    try {
        id = bankupdate::OpenUpdate(update, path);
    } catch (const std::exception&) {
        tell(QStringLiteral("错误"), QStringLiteral("无法打开升级文件！"), 2);
        return;
    }
    // An update for another product, or one already applied, ends here before any backup is taken.
    switch (bankupdate::Check(DM1->ADOCn1, id)) {
    case bankupdate::Verdict::OtherProduct:
        tell(QStringLiteral("提示"), QStringLiteral("升级文件不属于本软件！"), 1);
        return;
    case bankupdate::Verdict::AlreadyApplied:
        tell(QStringLiteral("提示"), QStringLiteral("您已升级过了！"), 1);
        return;
    case bankupdate::Verdict::Ready:
        break;
    }
    // The bank as it was, first: a backup that cannot be taken stops the update.
    try {
        BusyCursor wait;
        MakeBackup(BackupKind::BeforeUpdate);
        PruneBackups();
    } catch (const std::exception&) {
        desktop::messageBox(this, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("无法备份题库，本次没有升级。请检查磁盘空间后再试。"));
        return;
    }
    try {
        BusyCursor wait;
        bankupdate::Merge(DM1->ADOCn1, update, path, id);
        // Open catalogs read the bank again: the new rows and figures show at once.
        DM1->ForgetUnsavedFigures();
    } catch (const std::exception&) {
        // Called after a failure too, so open catalogs read the bank afresh either way.
        DM1->ForgetUnsavedFigures();
        tell(QStringLiteral("提示"), QStringLiteral("升级失败！"), 2);
        return;
    }
    tell(QStringLiteral("提示"), QStringLiteral("升级成功！"), 0);
}

void Tfrmstxz::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    desktop::centreOnScreen(this);
    // The single method is checked again on every non-spontaneous show.
    ui->RadioItem0->setChecked(true);
    ui->Edit1->setFocus(); // the learner may type or paste the path at once
}

void Tfrmstxz::done(int r)
{
    // DM1 is tested first, and only an open update connection is closed.
    if (DM1 && DM1->ADOCn2.isOpen()) DM1->ADOCn2.close();
    QDialog::done(r);
}
