#include "filedialoglocale.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace desktop {

namespace {

// Formats the size and date columns of a file system model with the default locale and names the
// types in Chinese; every other value and role comes from the model as it is.
class DefaultLocaleColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1: // size; folders show none
            if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
            return QLocale().formattedDataSize(files->size(source));
        case 2: { // type, which Qt's translations leave in English
            if (files->isDir(source)) return QStringLiteral("文件夹");
            const QString suffix = files->fileInfo(source).suffix();
            return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
        }
        case 3: // date modified
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

void useDefaultLocale(QFileDialog& dialog)
{
    dialog.setProxyModel(new DefaultLocaleColumns(&dialog));
}

} // namespace desktop
