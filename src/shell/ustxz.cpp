#include "ustxz.h"

#include "authoring/utedit.h"
#include "backup.h"
#include "common.h"
#include "dm.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "platform/desktop/modal.h"
#include "platform/desktop/window.h"
#include "schema.h"
#include "ui_ustxz.h"
#include "windowframe.h"
#include "windowkit.h"

#include <QSet>
#include <QShowEvent>

Tfrmstxz* frmstxz = nullptr;

namespace {

const QStringList MergedTables = {QStringLiteral("tab_kmmc"), QStringLiteral("tab_exer"),
                                  QStringLiteral("tab_answ"), QStringLiteral("tab_rule"),
                                  QStringLiteral("tab_fgmc")};

void tell(const QString& title, const QString& text, int page)
{
    ShowDlg(title, text, 1, page, QStringLiteral("NO"));
}

// The chapter rows (and their ancestors) and the articles the update's questions fall under.
struct Touched {
    QSet<QString> chapters;
    QStringList articles;
};

Touched touchedBy(db::Connection& update)
{
    Touched t;
    db::Recordset q(update);
    q.open(QStringLiteral("select A10,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12 from tab_answ"));
    for (q.first(); !q.eof(); q.next()) {
        const QString chapter = q.text(QStringLiteral("A10"));
        for (int n : {1, 2, 4, 6})
            if (chapter.size() >= n) t.chapters.insert(chapter.left(n));
        for (int k = 3; k <= 12; ++k) {
            const QString code = q.text(QStringLiteral("K%1").arg(k));
            if (!code.isEmpty()) t.articles << code;
        }
    }
    return t;
}

} // namespace

Tfrmstxz::Tfrmstxz(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmstxz>())
{
    ui->setupUi(this);
    ApplyWindowFrame(this);
    setFixedSize(ScreenMode == QLatin1String("800") ? QSize(500, 290) : QSize(540, 310));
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
    desktop::FileRequest request{false, QStringLiteral("选择升级文件"), QString(),
                                 QStringLiteral("升级文件(*.mdb);;所有文件(*.*)")};
    const QString path = desktop::chooseFile(this, request);
    if (!path.isEmpty()) ui->Edit1->setText(path);
}

void Tfrmstxz::epFocusButton1Click()
{
    const QString path = ui->Edit1->text().trimmed();
    if (path.isEmpty()) {
        tell(QStringLiteral("提示"), QStringLiteral("请点击文件夹按钮选择升级文件！"), 1);
        return;
    }
    Merge(path);
}

void Tfrmstxz::Merge(const QString& path)
{
    db::Connection& update = DM1->ADOCn2;
    QString sjbs, cpbs;
    try {
        if (update.isOpen()) update.close();
        // An update file has no password gate: a bank file (or anything else) is refused.
        update.open(schema::connectionString(path, QString()));
        db::Recordset sj(update);
        sj.open(QStringLiteral("select * from tab_sj"));
        sjbs = sj.text(QStringLiteral("sjbs"));
        cpbs = sj.text(QStringLiteral("cpbs"));
    } catch (const std::exception&) {
        if (update.isOpen()) update.close();
        tell(QStringLiteral("错误"), QStringLiteral("无法打开升级文件！"), 2);
        return;
    }
    db::Connection& bank = DM1->ADOCn1;
    if (bank.scalar(QStringLiteral("select count(*) from tab_sj where cpbs=:cpbs"),
                    {{QStringLiteral("cpbs"), cpbs}})
            .toInt() == 0) {
        tell(QStringLiteral("提示"), QStringLiteral("升级文件不属于本软件！"), 1);
        return;
    }
    if (bank.scalar(QStringLiteral("select count(*) from tab_sj where sjbs=:sjbs"),
                    {{QStringLiteral("sjbs"), sjbs}})
            .toInt() > 0) {
        tell(QStringLiteral("提示"), QStringLiteral("您已升级过了！"), 1);
        return;
    }
    // The bank as it was, first: a backup that cannot be taken stops the update.
    try {
        BusyCursor wait;
        MakeBackup();
        PruneBackups();
    } catch (const std::exception&) {
        desktop::messageBox(this, QMessageBox::Warning, QStringLiteral("提示"),
                            QStringLiteral("无法备份题库，本次没有升级。请检查磁盘空间后再试。"));
        return;
    }
    try {
        BusyCursor wait;
        const Touched touched = touchedBy(update);
        db::Transaction merging(bank);
        for (const QString& table : MergedTables)
            bank.execute(QStringLiteral("insert into ") + table + QStringLiteral(" select * from ") + table +
                         QStringLiteral(" in ") + db::quoted(path));
        bank.execute(QStringLiteral("insert into tab_sj(sjbs,cpbs) values(:sjbs,:cpbs)"),
                     {{QStringLiteral("sjbs"), sjbs}, {QStringLiteral("cpbs"), cpbs}});
        // The figures of existing rows that new questions fall under agree with the questions.
        for (const QString& code : touched.chapters)
            bank.execute(QStringLiteral("update tab_kmmc set C3=(select count(*) from tab_answ where "
                                        "Left(A10,:n)=:c) where C1=:c"),
                         {{QStringLiteral("n"), int(code.size())}, {QStringLiteral("c"), code}});
        TfrmTedit::RecountArticles(touched.articles);
        merging.commit();
    } catch (const std::exception&) {
        DM1->ForgetUnsavedFigures();
        tell(QStringLiteral("提示"), QStringLiteral("升级失败！"), 2);
        return;
    }
    tell(QStringLiteral("提示"), QStringLiteral("升级成功！"), 0);
}

void Tfrmstxz::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) desktop::centreOnScreen(this);
}

void Tfrmstxz::done(int r)
{
    if (DM1 && DM1->ADOCn2.isOpen()) DM1->ADOCn2.close();
    QDialog::done(r);
}
