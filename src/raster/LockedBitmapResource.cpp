// The program's binary resources for the locked bitmaps: Qt resources named
// ":/<type>/<id>".
#include <QFile>
#include <QString>

#include "raster/LockedBitmap.h"

bool LockedBitmap::ReadProgramResource(HANDLE, const char* type, UINT id, std::vector<uint8_t>& out)
{
    QFile file(QStringLiteral(":/%1/%2").arg(QString::fromLatin1(type)).arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    out.assign(bytes.begin(), bytes.end());
    return true;
}
