/*
 * Builds the Russian messages for a failed append or delivery from a fixed sentence, the quoted
 * path and an optional reason. The functions only join strings, so they nest: a short-write reason
 * can be extended by WithCutBackFailure and then passed to AppendErrorText.
 */
#include "base/appenderrors.h"

namespace {

std::string Quoted(const std::string& path) { return "«" + path + "»"; }

std::string Sentence(AppendFailure failure, const std::string& path)
{
    switch (failure) {
    case AppendFailure::NotFound: return "Файл " + Quoted(path) + " не найден";
    case AppendFailure::AccessDenied: return "Нет прав на запись в файл " + Quoted(path);
    case AppendFailure::NotRegularFile:
        return Quoted(path) + " - не обычный файл, дописать в него результат нельзя";
    case AppendFailure::OpenFailed: return "Не удалось открыть файл " + Quoted(path);
    case AppendFailure::Busy:
        return "Файл " + Quoted(path) +
               " сейчас занят другой программой, результат не записан. "
               "Попробуйте сохранить ещё раз";
    case AppendFailure::WriteFailed: return "Не удалось записать результат в файл " + Quoted(path);
    case AppendFailure::FlushFailed: return "Не удалось сохранить на диск файл " + Quoted(path);
    case AppendFailure::CloseFailed: return "Не удалось закрыть файл " + Quoted(path);
    }
    // Reached only by a value outside the enumerators. With no default label above, compilers can
    // warn when a new enumerator has no sentence.
    return "Ошибка при работе с файлом " + Quoted(path);
}

} // namespace

std::string AppendErrorText(AppendFailure failure, const std::string& path,
                            const std::string& reason)
{
    std::string text = Sentence(failure, path);
    // Without a reason the sentence stands alone, with no dangling colon.
    if (!reason.empty()) {
        text += ": " + reason;
    }
    return text;
}

// For 10 bytes stored of 64 this gives "записано 10 байт из 64".
std::string ShortWriteReason(std::size_t written, std::size_t total)
{
    return "записано " + std::to_string(written) + " байт из " + std::to_string(total);
}

// The first failure stays in front, since it is what led to the cut back.
std::string WithCutBackFailure(const std::string& reason, const std::string& cutBackReason)
{
    return reason + "; вернуть файлу прежнюю длину не удалось: " + cutBackReason;
}

std::string DeliveryErrorText(const std::string& folder, const std::string& reason)
{
    return "Не удалось доставить результат в папку " + Quoted(folder) + ": " + reason;
}
