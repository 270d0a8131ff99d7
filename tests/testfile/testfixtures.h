#pragma once
// Small tests and archives for the test file tests: a valid test of every
// type, pictures, and ZIP archives made member by member, so a fault in
// any part of a test file can be built in a few lines.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "testfile/test.h"

// A test with one question of each type (and a description), a group, a
// picture in a question and one in an answer.
Test SampleTest();

QByteArray SampleJpeg();
// A PNG's signature and IHDR chunk with these sides (enough for the header check).
QByteArray PngHeader(std::uint32_t width, std::uint32_t height);

struct ZipMember {
    ZipMember(QByteArray memberName, QByteArray memberBytes, bool compress = true,
              std::optional<std::uint32_t> mode = {})
        : name(std::move(memberName)), bytes(std::move(memberBytes)), compressed(compress),
          unixMode(mode)
    {}
    QByteArray name;
    QByteArray bytes;
    bool compressed = true;
    std::optional<std::uint32_t> unixMode; // e.g. 0120777 for a link
};
QByteArray MakeZip(const std::vector<ZipMember>& members);

// Sets a member's stated inflated size in both of its headers.
void StateSize(QByteArray& zip, const QByteArray& name, std::uint32_t size);

// The same test with every answer's id cleared: converters give new ones.
Test WithoutAnswerIds(Test test);
