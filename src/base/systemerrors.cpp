/*
 * Translates an errno number into a short Russian phrase by searching a constant table, and falls
 * back to a text with the bare number. The number comes in as an argument and errno itself is not
 * read, so a caller has to keep the value before other calls overwrite it. The phrases start in
 * lower case and have no full stop, so they can follow a colon in a longer message.
 */
#include "base/systemerrors.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

// Pairs an errno value with its phrase; the text points to a string literal, so it stays valid for
// the whole run.
struct ErrorText {
    int number;
    const char* text;
};

// Codes that some systems lack (Windows' C library among them) are listed
// only where they exist.
constexpr ErrorText kTexts[] = {
    {ENOENT, "нет такого файла или папки"},
    {EACCES, "доступ запрещён"},
    {EPERM, "операция не позволена"},
    {ENOSPC, "на диске нет места"},
#ifdef EDQUOT
    {EDQUOT, "превышена дисковая квота"},
#endif
    {EROFS, "диск доступен только для чтения"},
    {EIO, "ошибка ввода-вывода"},
    {EISDIR, "это папка, а не файл"},
    {ENOTDIR, "часть пути не является папкой"},
#ifdef ELOOP
    {ELOOP, "слишком много символических ссылок в пути"},
#endif
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {EEXIST, "файл уже существует"},
    {EBUSY, "устройство или файл заняты"},
#ifdef ETXTBSY
    {ETXTBSY, "файл занят"},
#endif
    {EMFILE, "открыто слишком много файлов"},
    {ENFILE, "в системе открыто слишком много файлов"},
    {ENOMEM, "не хватает памяти"},
    {EFBIG, "файл слишком велик"},
    {EINTR, "операция прервана"},
    {EAGAIN, "ресурс временно недоступен"},
#ifdef ESTALE
    {ESTALE, "сетевой файл больше недоступен"},
#endif
#ifdef ETIMEDOUT
    {ETIMEDOUT, "истекло время ожидания"},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, "компьютер в сети недоступен"},
#endif
#ifdef EHOSTUNREACH
    {EHOSTUNREACH, "компьютер в сети недоступен"},
#endif
#ifdef ENETUNREACH
    {ENETUNREACH, "сеть недоступна"},
#endif
#ifdef ECONNREFUSED
    {ECONNREFUSED, "в соединении отказано"},
#endif
#ifdef ECONNRESET
    {ECONNRESET, "соединение разорвано"},
#endif
    {ENOLCK, "нет свободных блокировок"},
    {EDEADLK, "блокировка привела бы к взаимной блокировке"},
    {EXDEV, "файл нельзя перенести на другой диск"},
    {ENOTEMPTY, "папка не пуста"},
    {EINVAL, "недопустимый аргумент"},
    {EBADF, "неверный дескриптор файла"},
    {ENXIO, "нет такого устройства"},
    {ENODEV, "нет такого устройства"},
    {ESPIPE, "недопустимое перемещение в файле"},
    {EPIPE, "канал закрыт"},
#ifdef EOVERFLOW
    {EOVERFLOW, "значение слишком велико"},
#endif
#ifdef EOPNOTSUPP
    {EOPNOTSUPP, "операция не поддерживается"},
#endif
#ifdef ENOTSUP
    {ENOTSUP, "операция не поддерживается"},
#endif
    {ENOSYS, "функция не поддерживается"},
};

} // namespace

std::string SystemErrorText(int errorNumber)
{
    // The first match wins, so two names for one number do no harm. On Linux EOPNOTSUPP and
    // ENOTSUP are equal, which a switch would reject as duplicate cases.
    const auto* found =
        std::find_if(std::begin(kTexts), std::end(kTexts),
                     [errorNumber](const ErrorText& entry) { return entry.number == errorNumber; });
    if (found != std::end(kTexts)) {
        return found->text;
    }
    // An unlisted number stays visible to the reader: 9999 gives "системная ошибка № 9999". Zero
    // ends up here too, as errno codes are positive.
    return "системная ошибка № " + std::to_string(errorNumber);
}
