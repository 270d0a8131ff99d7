/*
 * Turns a libjpeg message code and its eight integer parameters into a finished UTF-8 sentence.
 * The code is looked up in a constant table of printf formats, and the format found is filled in
 * by snprintf; a code missing from the table gets a general sentence with its number. Nothing is
 * kept between calls. The decoder's error handler calls this just before it jumps out of libjpeg,
 * and stores the result as the reason for the failure.
 */
#include "core/picture/jpegmessages.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace {

// One table row. The conversions in a format must match, in order and count, the integers libjpeg
// stores for that code, because the compiler's format check is switched off where the row is used.
struct MessageText {
    int code;
    // A printf format taking libjpeg's eight int parameters in order.
    const char* format;
};

// The messages a picture file can cause: its structure, its tables, its data
// and what this build of the library does not support. Codes for misuse of
// the library or for compression fall back to the general text.
constexpr MessageText kTexts[] = {
    {JERR_NO_SOI, "это не файл JPEG: он начинается с байтов 0x%02x 0x%02x"},
    {JERR_INPUT_EMPTY, "файл пуст"},
    {JERR_INPUT_EOF, "файл кончается раньше данных рисунка"},
    {JWRN_JPEG_EOF, "файл кончается раньше данных рисунка"},
    {JERR_BAD_PRECISION, "точность %d бит на отсчёт не поддерживается"},
    {JERR_BAD_J_COLORSPACE, "неизвестное цветовое пространство рисунка"},
    {JERR_CONVERSION_NOTIMPL, "цветовое пространство рисунка не поддерживается"},
    {JERR_COMPONENT_COUNT, "слишком много цветовых составляющих: %d (можно не более %d)"},
    {JERR_BAD_COMPONENT_ID, "проход ссылается на неизвестную составляющую %d"},
    {JERR_BAD_SAMPLING, "неверные коэффициенты прореживания"},
    {JERR_BAD_MCU_SIZE, "слишком большие коэффициенты прореживания"},
    {JERR_BAD_PROGRESSION, "неверные параметры прогрессивного прохода: Ss=%d Se=%d Ah=%d Al=%d"},
    {JERR_SOF_UNSUPPORTED, "способ сжатия (маркер кадра 0x%02x) не поддерживается"},
    {JERR_ARITH_NOTIMPL, "арифметическое кодирование не поддерживается"},
    {JERR_NOTIMPL, "сочетание возможностей JPEG не поддерживается"},
    {JERR_NOT_COMPILED, "эта возможность JPEG не поддерживается"},
    {JERR_EMPTY_IMAGE, "в заголовке кадра нет высоты рисунка"},
    {JERR_NO_IMAGE, "в файле нет рисунка"},
    {JERR_IMAGE_TOO_BIG, "сторона рисунка больше %d точек"},
    {JERR_WIDTH_OVERFLOW, "рисунок слишком широк"},
    {JERR_OUT_OF_MEMORY, "рисунку не хватает отведённой памяти"},
    {JERR_NO_BACKING_STORE, "рисунку не хватает отведённой памяти"},
    {JERR_SOI_DUPLICATE, "неверное строение файла: два маркера начала"},
    {JERR_SOF_DUPLICATE, "неверное строение файла: два заголовка кадра"},
    {JERR_SOF_NO_SOS, "неверное строение файла: нет заголовка прохода"},
    {JERR_SOS_NO_SOF, "неверное строение файла: проход раньше заголовка кадра"},
    {JERR_EOI_EXPECTED, "неверное строение файла: лишний проход"},
    {JERR_UNKNOWN_MARKER, "неизвестный маркер 0x%02x"},
    {JERR_BAD_LENGTH, "неверная длина маркера"},
    {JERR_BAD_HUFF_TABLE, "испорченная таблица кодов Хаффмана"},
    {JERR_HUFF_CLEN_OVERFLOW, "испорченная таблица кодов Хаффмана: слишком много кодов"},
    {JERR_HUFF_MISSING_CODE, "испорченная таблица кодов Хаффмана: нет нужного кода"},
    {JERR_NO_HUFF_TABLE, "таблица кодов Хаффмана 0x%02x не задана"},
    {JERR_DHT_INDEX, "неверный номер таблицы кодов Хаффмана: %d"},
    {JERR_NO_QUANT_TABLE, "таблица квантования %d не задана"},
    {JERR_DQT_INDEX, "неверный номер таблицы квантования: %d"},
    {JERR_MISMATCHED_QUANT_TABLE, "таблица квантования составляющей %d изменилась посреди рисунка"},
    {JERR_NO_ARITH_TABLE, "таблица арифметического кодирования 0x%02x не задана"},
    {JERR_DAC_INDEX, "неверный номер таблицы арифметического кодирования: %d"},
    {JERR_DAC_VALUE, "неверное значение таблицы арифметического кодирования: 0x%x"},
    {JERR_BAD_DCT_COEF, "испорченные данные: коэффициент вне допустимых пределов"},
    {JWRN_HIT_MARKER, "испорченные данные: поток прерван маркером"},
    {JWRN_HUFF_BAD_CODE, "испорченные данные: неверный код Хаффмана"},
    {JWRN_ARITH_BAD_CODE, "испорченные данные: неверный арифметический код"},
    {JWRN_EXTRANEOUS_DATA, "испорченные данные: %d лишних байтов перед маркером 0x%02x"},
    {JWRN_MUST_RESYNC, "испорченные данные: маркер 0x%02x вместо метки перезапуска %d"},
    {JWRN_NOT_SEQUENTIAL, "неверные параметры прохода последовательного JPEG"},
    {JWRN_BOGUS_PROGRESSION,
     "неверный порядок прогрессивных проходов (составляющая %d, коэффициент %d)"},
    {JWRN_ADOBE_XFORM, "неизвестное преобразование цвета Adobe: %d"},
    {JWRN_BOGUS_ICC, "испорченный цветовой профиль ICC"},
    {JWRN_JFIF_MAJOR, "неизвестная версия JFIF %d.%02d"},
};

const char* FormatOf(int code)
{
    // A linear search is enough, since a text is needed only once a decode has failed. Codes are
    // compared by their jerror.h constants, so the order of the rows does not matter unless a code
    // is entered twice, when the first row wins.
    const auto* found = std::find_if(std::begin(kTexts), std::end(kTexts),
                                     [code](const MessageText& text) { return text.code == code; });
    // The pointer refers to a string literal and stays valid for the whole run; null tells the
    // caller that the code has no row.
    return found == std::end(kTexts) ? nullptr : found->format;
}

} // namespace

// For JERR_COMPONENT_COUNT with p[0] = 12 and p[1] = 10, the format's two %d take 12 and 10, and
// the other six parameters are ignored. printf allows surplus arguments but not missing ones,
// which is why all eight are passed whatever the format uses.
std::string JpegMessageText(int code, const JpegMessageParameters& p)
{
    const char* format = FormatOf(code);
    // This has to come before snprintf, which must not be given a null format. The parameters are
    // left out here because without a row it is not known which of them the code has set.
    if (format == nullptr)
        return "ошибка в рисунке JPEG (код сообщения библиотеки " + std::to_string(code) + ")";
    // Cyrillic letters take two bytes each in UTF-8, hence twice the library's own message length.
    // snprintf cuts a longer text and still ends it with a zero; the cut counts bytes, so it could
    // fall in the middle of a letter.
    char text[JMSG_LENGTH_MAX * 2];
    // The formats are this file's own constants, each taking the parameters
    // libjpeg documents for its code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
#pragma GCC diagnostic pop
    // The conversion to std::string copies the text out of the local buffer before that goes away.
    return text;
}
