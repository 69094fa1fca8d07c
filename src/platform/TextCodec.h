#pragma once
// Reading the bytes of a text file written on either system: UTF-8 first,
// and, for older files kept in the national Chinese encoding, GB18030.
#include <QByteArray>
#include <QString>

namespace pellory {

// bytes as UTF-8 when they read wholly as UTF-8, else as GB18030 when the
// library can decode that, else every byte as one character. A leading
// byte-order mark is dropped.
QString DecodeText(const QByteArray& bytes);

} // namespace pellory
