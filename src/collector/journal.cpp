/*
 * Turns journal lines into JSON text and back. Writing builds the text by hand in a fixed field
 * order, while reading goes through Qt's parser and checks the fields. Control characters are
 * escaped, so a raw newline occurs only at the end of a line, and ReadJournal can split on it and
 * recognise a cut-off tail.
 */
#include "collector/journal.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace {

// These words are stored in the journal; if one changes, lines already written with it are no
// longer read.
constexpr const char* kTaken = "taken";
constexpr const char* kRefused = "refused";

// A JSON string of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
std::string Quoted(std::string_view text)
{
    const std::string utf8 =
        QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8().toStdString();
    std::string quoted = "\"";
    for (const char c : utf8) {
        // Where char is signed, the bytes of Cyrillic letters are negative and would pass the test
        // for control characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            static const char hex[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 0xf];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::optional<WallTime> TimeOf(const QString& text)
{
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return WallTime(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

// Broken JSON gives an empty object, which fails the version check. A missing user or reason is
// accepted as empty.
std::optional<JournalLine> LineOf(std::string_view text)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())));
    const QJsonObject object = document.object();
    const QString event = object.value("event").toString();
    const auto at = TimeOf(object.value("at").toString());
    if (object.value("v").toInt() != 1 || !at || (event != kTaken && event != kRefused) ||
        !object.value("name").isString() || !object.value("uid").isDouble())
        return std::nullopt;
    JournalLine line;
    line.at = *at;
    line.event = event == kTaken ? JournalEvent::Taken : JournalEvent::Refused;
    line.uid = static_cast<std::uint32_t>(object.value("uid").toInteger());
    line.user = object.value("user").toString().toStdString();
    line.name = object.value("name").toString().toStdString();
    if (object.contains("size"))
        line.size = static_cast<std::uint64_t>(object.value("size").toInteger());
    line.sha256 = object.value("sha256").toString().toStdString();
    line.reason = object.value("reason").toString().toStdString();
    // A SHA-256 in hex has 64 characters; a taken line needs it to recognise the same delivery
    // later.
    if (line.event == JournalEvent::Taken && (line.sha256.size() != 64 || !line.size))
        return std::nullopt;
    return line;
}

} // namespace

// UTC, cut to milliseconds: 1.234567 s after the epoch gives 1970-01-01T00:00:01.234Z.
std::string JournalTime(WallTime at)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC)
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

// Size and hash are left out when unknown, as for a file refused by its name.
std::string JournalLineText(const JournalLine& line)
{
    std::string text = "{\"v\":1,\"at\":" + Quoted(JournalTime(line.at)) + ",\"event\":" +
                       Quoted(line.event == JournalEvent::Taken ? kTaken : kRefused) +
                       ",\"uid\":" + std::to_string(line.uid) + ",\"user\":" + Quoted(line.user) +
                       ",\"name\":" + Quoted(line.name);
    if (line.size)
        text += ",\"size\":" + std::to_string(*line.size);
    if (!line.sha256.empty())
        text += ",\"sha256\":" + Quoted(line.sha256);
    if (line.event == JournalEvent::Refused)
        text += ",\"reason\":" + Quoted(line.reason);
    return text + "}\n";
}

JournalReading ReadJournal(std::string_view bytes)
{
    JournalReading reading;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        if (auto line = LineOf(bytes.substr(start, end - start)))
            reading.lines.push_back(std::move(*line));
        else
            ++reading.skipped;
    }
    // For "ab\ncd" this is 3, and the unfinished "cd" adds one to `skipped`.
    reading.wholeLength = start;
    reading.skipped += start < bytes.size();
    return reading;
}
