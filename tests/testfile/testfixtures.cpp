/*
 * Builds the data the test file tests run on: a test of seven questions with fixed ids, two small
 * pictures, and ZIP archives put together in memory. SampleTest takes its picture bytes from
 * SampleJpeg and PngHeader and files them under the names its HTML texts refer to. MakeZip has
 * libzip write a well-formed archive, and StateSize can then patch the sizes in the returned
 * bytes, since libzip itself writes the true ones. No state is kept between calls; StateSize alone
 * changes its argument in place.
 */
#include "testfixtures.h"

#include <QtEndian>

#include <zip.h>

#include <stdexcept>

#include "everytypetest.h"
#include "jpegsamples.h"

Test SampleTest()
{
    Test test;
    test.id = QStringLiteral("7f0c2a9e-1b2d-4c3e-9f40-5a6b7c8d9e0f");
    test.title = QStringLiteral("Дроби, 5 класс");
    test.settings.shuffleOptions = true;
    test.settings.timeLimitSeconds = 600;

    Question single = SampleQuestion("q-single", QuestionType::SingleChoice, "");
    single.text = {TextFormat::Html,
                   QStringLiteral("<p>Какая дробь больше?</p><img src=\"pie.jpg\">")};
    single.answers = {SampleAnswer("a1", "1/2", 100), SampleAnswer("a2", "1/3", 0)};
    single.answers[1].feedback = {TextFormat::Plain,
                                  QStringLiteral("Чем больше знаменатель, тем меньше доля")};
    Question multiple =
        SampleQuestion("q-multiple", QuestionType::MultipleChoice, "Какие дроби равны 1/2?");
    // Three times 33.33333 is 99.99999, not 100, so a pupil who ticks just the right three shows
    // whether the scoring allows for rounded shares.
    multiple.answers = {SampleAnswer("b1", "2/4", 33.33333), SampleAnswer("b2", "3/6", 33.33333),
                        SampleAnswer("b3", "4/8", 33.33333), SampleAnswer("b4", "2/3", -100)};
    Question word =
        SampleQuestion("q-word", QuestionType::ShortAnswer, "Как называется число под чертой?");
    word.answers = {SampleAnswer("c1", "знаменатель", 100)};
    Question number =
        SampleQuestion("q-number", QuestionType::Numerical, "Сколько будет 1/4 в десятичных?");
    // The text stays empty: the answer is in value and tolerance, here 0.249 to 0.251.
    number.answers = {SampleAnswer("d1", "", 100)};
    number.answers[0].value = 0.25;
    number.answers[0].tolerance = 0.001;
    Question pairs = SampleQuestion("q-pairs", QuestionType::Matching, "Соедините");
    // e3 is given no prompt below, so "0,2" is a text to choose that belongs to no pair.
    pairs.answers = {SampleAnswer("e1", "0,5", 0), SampleAnswer("e2", "0,25", 0),
                     SampleAnswer("e3", "0,2", 0)};
    pairs.answers[0].prompt = {TextFormat::Plain, QStringLiteral("1/2")};
    pairs.answers[1].prompt = {TextFormat::Html, QStringLiteral("<img src=\"quarter.png\">")};
    Question order = SampleQuestion("q-order", QuestionType::Ordering, "По возрастанию");
    order.answers = {SampleAnswer("f1", "1/8", 0), SampleAnswer("f2", "1/4", 0),
                     SampleAnswer("f3", "1/2", 0)};
    Question about =
        SampleQuestion("q-about", QuestionType::Description, "Дальше — задачи на сложение");
    test.questions = {single, multiple, word, number, pairs, order, about};
    test.groups = {{QStringLiteral("g1"),
                    QStringLiteral("Сравнение"),
                    1,
                    {QStringLiteral("q-single"), QStringLiteral("q-multiple")}}};
    // The names must equal the src of the images in q-single and q-pairs.
    test.pictures = {{QStringLiteral("pie.jpg"), SampleJpeg()},
                     {QStringLiteral("quarter.png"), PngHeader(64, 64)}};
    return test;
}

QByteArray SampleJpeg()
{
    const std::vector<unsigned char> bytes = EncodeJpeg({});
    return {reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())};
}

QByteArray PngHeader(std::uint32_t width, std::uint32_t height)
{
    // The length is spelt out because the literal holds zero bytes, at the first of which a plain
    // C string would end.
    QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    char sides[8];
    qToBigEndian(width, sides);
    qToBigEndian(height, sides + 4);
    png.append(sides, 8);
    // The chunk states 13 bytes of data: 8 for the sides and these 5. No checksum or image data
    // follows.
    png.append("\x08\x06\0\0\0", 5);
    return png;
}

QByteArray MakeZip(const std::vector<ZipMember>& members)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    // zip_close gives up the archive's reference to the source; this second one keeps the written
    // bytes readable afterwards, until zip_source_free.
    zip_source_keep(source);
    for (const ZipMember& member : members) {
        // The last argument 0 leaves the bytes with the caller, and libzip reads them in
        // zip_close, so members must outlive that call.
        zip_source_t* data = zip_source_buffer(archive, member.bytes.constData(),
                                               zip_uint64_t(member.bytes.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, member.name.constData(), data, ZIP_FL_ENC_UTF_8);
        // A name already in the archive ends here too, as no overwrite flag is passed.
        if (index < 0)
            throw std::runtime_error(zip_strerror(archive));
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 member.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
        // Unix keeps the mode in the upper 16 bits: 0120777 is 0xA1FF and becomes 0xA1FF0000.
        if (member.unixMode)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             *member.unixMode << 16);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error(zip_strerror(archive));
    zip_stat_t stat;
    zip_source_open(source);
    zip_source_stat(source, &stat);
    QByteArray bytes(qsizetype(stat.size), '\0');
    zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    zip_source_free(source);
    return bytes;
}

void StateSize(QByteArray& zip, const QByteArray& name, std::uint32_t size)
{
    // Local header: size at 22, name at 30; central header: size at 24, name at 46.
    const std::pair<QByteArray, int> headers[] = {{QByteArray("PK\x03\x04", 4), 22},
                                                  {QByteArray("PK\x01\x02", 4), 24}};
    for (const auto& [signature, at] : headers) {
        const int nameAt = at == 22 ? 30 : 46;
        for (qsizetype found = zip.indexOf(signature); found >= 0;
             found = zip.indexOf(signature, found + 1)) {
            // A signature that turns up by chance in packed data is passed over unless the name
            // stands at its offset too. Near the end mid() comes back short and does not match, so
            // nothing is written there.
            if (zip.mid(found + nameAt, name.size()) == name)
                qToLittleEndian(size, zip.data() + found + at);
        }
    }
}

Test WithoutAnswerIds(Test test)
{
    for (Question& question : test.questions) {
        for (Answer& answer : question.answers)
            answer.id.clear();
    }
    return test;
}
