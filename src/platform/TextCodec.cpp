/*
 * Tries decodings in a fixed order: UTF-16 when a byte-order mark leads, then strict UTF-8, then
 * GB18030, and finally Latin-1, which cannot fail. A leading U+FEFF is stripped from whatever
 * results.
 */
#include "platform/TextCodec.h"

#include <QStringDecoder>

namespace pellory {

namespace {

QString decode(const QByteArray& bytes)
{
    // Notepad saves "Unicode" as UTF-16 with a byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        // The two mark bytes are skipped before decoding; a decoding error falls through to the
        // UTF-8 attempt.
        QString text = utf16.decode(bytes.mid(2));
        if (!utf16.hasError())
            return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        text = gb.decode(bytes);
        if (!gb.hasError())
            return text;
    }
    return QString::fromLatin1(bytes);
}

} // namespace

QString DecodeText(const QByteArray& bytes)
{
    QString text = decode(bytes);
    // A UTF-8 file saved with a mark decodes to text with a leading U+FEFF character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace pellory
