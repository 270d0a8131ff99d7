/*
 * Encodes a QImage to JPEG bytes in memory with libjpeg and writes such bytes to a file.
 * encodeJpeg converts the pixels and owns the Compression job; compress runs the library on it,
 * and escapeOnError turns a libjpeg error into a jump back into compress, which then returns
 * false. Only after that, with no C frames left to cross, does encodeJpeg throw with the saved
 * message.
 */
#include "jpegwriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace {

// Everything libjpeg touches lives here, outside the function that calls
// setjmp, so its values are sound after a longjmp back.
struct Compression {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
    unsigned char* output;
    unsigned long outputSize;
};

// libjpeg requires that error_exit never return. The text is formatted into the job first, so that
// it outlasts the library's own state.
[[noreturn]] void escapeOnError(j_common_ptr info)
{
    auto* job = static_cast<Compression*>(info->client_data);
    (*info->err->format_message)(info, job->message);
    std::longjmp(job->escape, 1);
}

void setUpEncoder(Compression* job, const QImage& rgb, int quality)
{
    jpeg_mem_dest(&job->info, &job->output, &job->outputSize);
    job->info.image_width = static_cast<JDIMENSION>(rgb.width());
    job->info.image_height = static_cast<JDIMENSION>(rgb.height());
    job->info.input_components = 3;
    job->info.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and resets the other settings, so quality, sampling
    // and coding must follow it.
    jpeg_set_defaults(&job->info);
    jpeg_set_quality(&job->info, quality, TRUE);
    // The defaults halve the colour resolution; factors of 1 keep it full, so thin coloured lines
    // do not smear.
    for (int component = 0; component < job->info.num_components; ++component) {
        job->info.comp_info[component].h_samp_factor = 1;
        job->info.comp_info[component].v_samp_factor = 1;
    }
    job->info.optimize_coding = TRUE;
}

// Only objects without destructors live in this frame: libjpeg's errors
// leave it by longjmp.
bool compress(Compression* job, const QImage& rgb, int quality)
{
    // The error handler, client_data and the jump target must all be in place before
    // jpeg_create_compress, which can already report an error.
    job->info.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = escapeOnError;
    job->info.client_data = job;
    if (setjmp(job->escape) != 0) {
        jpeg_destroy_compress(&job->info);
        return false;
    }
    jpeg_create_compress(&job->info);
    setUpEncoder(job, rgb, quality);
    jpeg_start_compress(&job->info, TRUE);
    while (job->info.next_scanline < job->info.image_height) {
        // Rows are fetched one by one because QImage pads them to 4 bytes: 34 RGB pixels take 102
        // bytes but occupy 104. jpeg_write_scanlines advances next_scanline, which ends the loop.
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(job->info.next_scanline)));
        jpeg_write_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_compress(&job->info);
    jpeg_destroy_compress(&job->info);
    return true;
}

} // namespace

std::vector<unsigned char> encodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        throw std::runtime_error("Пустой рисунок нельзя записать в JPEG");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Zeroed so that jpeg_mem_dest sees a null output and allocates the buffer itself, with
    // malloc.
    Compression job{};
    const bool done = compress(&job, rgb, quality);
    std::vector<unsigned char> bytes;
    if (done)
        bytes.assign(job.output, job.output + job.outputSize);
    std::free(job.output);
    if (!done)
        throw std::runtime_error(std::string("Ошибка кодирования JPEG: ") + job.message);
    return bytes;
}

void writeBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, because a full disk may show only when the buffer is flushed.
    stream.close();
    if (!stream)
        throw std::runtime_error("Не удалось записать файл \"" + file.string() + "\"");
}
