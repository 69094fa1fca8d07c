#pragma once
// The update list "uplist.ini": sections in brackets and key=value lines.
// Read the way lists have always been read, so that every list written so far
// keeps its meaning: section and key names without regard to case, the first
// section and the first key of a name win, blanks around names and values
// and one pair of enclosing quotes are dropped, and a value counts with its
// first 255 characters only.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pellory {

class UpList {
public:
    static constexpr int kMaxValue = 255;

    // The list in the file; nullopt when the file cannot be read.
    static std::optional<UpList> Load(const QString& path);
    // The list in bytes (UTF-8, with or without a byte-order mark; a list
    // that is not UTF-8 is read as GB18030).
    static UpList Parse(const QByteArray& bytes);

    // The value of key in section, or def when either is missing. cut, when
    // given, tells whether the value was longer than kMaxValue characters
    // and so was cut: a cut value names something other than was written.
    QString Value(const QString& section, const QString& key, const QString& def = QString(), bool* cut = nullptr) const;

    // N, the number of item sections No1 ... NoN: ListCount/Total read as a
    // number (its leading digits; anything else 0), rounded to the nearest
    // whole number with halves to even, and never past the highest item
    // section the list holds.
    int ItemCount() const;

    static QString ItemSection(int number) { return QStringLiteral("No") + QString::number(number); }

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Section* find(const QString& section) const;

    QList<Section> sections_;
};

} // namespace pellory
