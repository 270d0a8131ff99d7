/*
 * Keeps nine fixed tests in compile-time tables and copies one of them into a caller's record on
 * request. kTests ties each table of questions to its code, and FindTest is the one lookup that
 * both IsTestCode and LoadTest go through. LoadTest hands the rows one by one to WriteQuestion,
 * which sets only what a row gives, so data from an earlier test stays in the slots unless they
 * were cleared first. PictureFileNames walks the same rows, so a picture added to a table appears
 * in its list without further work. The tables are constant, so calls share no state that changes.
 */
#include "core/bank/questionbank.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Tells whether the answer strings of a question are texts to show or names of picture files; one
// choice covers all the answers of a question.
enum class Answers : std::uint8_t { Texts, Pictures };

// One question as written in the bank. An empty answer stays unset; an empty
// picture means the question has none.
struct BankQuestion {
    std::string_view text;
    // With Answers::Pictures the three answers hold file names such as "1121.jpg"; otherwise they
    // hold the text with its own number in front, as in "1. Да".
    std::string_view answer1;
    std::string_view answer2;
    // Left empty in questions with two answers, so it is the last answer that is missing and the
    // numbers of the others stay in step with `right`.
    std::string_view answer3;
    // Counts from 1: a 2 in this column means answer2 is correct. Reordering the answers of a row
    // means changing this number too.
    std::uint8_t right;
    // The picture belonging to the question itself, independent of `answers`: "2220.jpg" stands
    // beside three text answers.
    std::string_view picture;
    Answers answers;
};

// Both constants are the same empty view; the two names only keep the answer and picture columns
// apart in the tables.
constexpr std::string_view kEmpty{};
constexpr std::string_view kNone{};
constexpr Answers kTexts = Answers::Texts;
constexpr Answers kPictures = Answers::Pictures;

// Columns: text, answer 1, answer 2, answer 3, right answer, question picture,
// whether the answers are pictures. The texts are exact to the last space.
// clang-format off
// 11: excel, предтест
constexpr BankQuestion kTest11[] = {
    {"Можно ли на панель инструментов менять количество кнопок:", "1. Да", "2. Нет", "3. Только одну", 1, kNone, kTexts},
    {"Как установить сортировку по возрастанию:", "1121.jpg", "1122.jpg", "1123.jpg", 1, kNone, kPictures},
    {"С помощью какой кнопки можно осуществить предварительный просмотр:", "1131.jpg", "1132.jpg", "1133.jpg", 3, kNone, kPictures},
    {"Какая кнопка предназначена для \"отмены действия\": ", "1141.jpg", "1142.jpg", "1143.jpg", 1, kNone, kPictures},
    {"Как выглядит панель инструментов:", "1151.jpg", "1152.jpg", kEmpty, 1, kNone, kPictures},
    {"Можно ли на панель инструментов менять количество кнопок:", "1161.jpg", "1162.jpg", "1163.jpg", 2, kNone, kPictures},
    {"Каким образом можно установить процентный формат:", "1171.jpg", "1172.jpg", "1173.jpg", 1, kNone, kPictures},
};

// 12: excel, промежуточный тест
constexpr BankQuestion kTest12[] = {
    {"Можно ли добавить в середину таблицы ячейку:", "1. Да", "2. Нет", kEmpty, 1, kNone, kTexts},
    {"С помощью какой вкладки на горизонтальном меню можно отформатировать ячейки: ", "1. Вставка", "2. Формат", "3. Сервис", 2, kNone, kTexts},
    {"Где возможно поменять размер шрифта на панели инструментов:", "1. Формат", "2. Вид", "3. Правка", 1, kNone, kTexts},
    {"Как выделить строку: ", "1. Щёлкнуть на вертикальную полосу цифр с левой стороны", "2. Щёлкнуть на верхний угол формы", "3. Щёлкнуть на горизонтальную полосу букв в верхней части формы", 1, kNone, kTexts},
};

// 13: excel, итоговый тест
constexpr BankQuestion kTest13[] = {
    {"Что можно ввести в \"строку формул\":", "1. Цифры", "2. Буквы", "3. Всё", 3, kNone, kTexts},
    {"Каким образом можно переходить от одного рабочего листа к другому в пределах рабочей книги: ", "1. Ярлычками листов", "2. Новым документом", kEmpty, 1, kNone, kTexts},
    {"Можно ли присвоить ячейке имя:", "1. Да", "2. Нет", kEmpty, 1, kNone, kTexts},
    {"Сколько символов можно записать в одну ячейку: ", "1. От 1 до 10", "2. От 1 до 100", "3. От 1 и выше", 3, kNone, kTexts},
    {". Можно ли добавить рисунок в таблицу:", "1. Нет", "2. Да", kEmpty, 2, kNone, kTexts},
};

// 21: paint, предтест
constexpr BankQuestion kTest21[] = {
    {"Paint- это…", "1. Программа, предназначенная для создания и редактирования на экране изображений", "2. Программа, предназначенная для создания таблиц", "3. Программа, предназначенная для удаления программ", 1, kNone, kTexts},
    {"Какой операцией происходит рисование произвольных изображений", "1. Указателем мыши", "2. Стрелками на клавиатуре", kEmpty, 1, kNone, kTexts},
    {"Как можно воспользоваться набором инструментов:", "1. Найти в горизонтальном меню \"Рисунок\"", "2. Щёлчком мыши", kEmpty, 2, kNone, kTexts},
    {"Как выглядит палитра цветов", "2141.jpg", "2142.jpg", "2143.jpg", 2, kNone, kPictures},
    {"Можно ли изменить ширину линии при рисовании:", "1. Да", "2. Нет", kEmpty, 1, kNone, kTexts},
};

// 22: paint, промежуточный тест
constexpr BankQuestion kTest22[] = {
    {"Можно ли набирать текст в рабочем поле Paint:", "1. Да", "2. Нет", kEmpty, 1, kNone, kTexts},
    {"Как называется эта кнопка  ", "1. Заливка", "2. Распылитель", "3. Выбор цветов", 2, "2220.jpg", kTexts},
    {"Можно ли менять цвета в палитре:", "1. Да", "2. Нет", kEmpty, 1, kNone, kTexts},
    {"С помощью какого набора клавиш можно сделать отмену последних действий: ", "1. Ctrl+Z", "2. Ctrl+X", "3. Ctrl+C", 1, kNone, kTexts},
};

// 23: paint, итоговый тест
constexpr BankQuestion kTest23[] = {
    {"ЧС помощью какого набора клавиш можно поместить палитру цветов на рабочее поле:", "1. Ctrl+x", "2. Ctrl+v", "3. Ctrl+L", 3, kNone, kTexts},
    {"Может ли размер картинки превышать размер рабочего поля: ", "1. Да", "2. Нет", kEmpty, 1, kNone, kTexts},
    {"Какой существует самый максимальный масштаб изображения:", "1. 200%", "2. 500%", "3. 800%", 3, kNone, kTexts},
    {"Какой существует самый минимальный масштаб изображения: ", "1. 50%", "2. 100%", "3. 150%", 2, kNone, kTexts},
};

// 31: word, предтест
constexpr BankQuestion kTest31[] = {
    {"С помощью какой кнопки можно осуществить предварительный просмотр", "3111.jpg", "1112.jpg", "1113.jpg", 3, kNone, kPictures},
    {"Какая кнопка предназначена для \"отмены действия\":", "3121.jpg", "3122.jpg", "3123.jpg", 1, kNone, kPictures},
    {"С помощью какой кнопки можно отформатировать текст по центру:", "3131.jpg", "3132.jpg", "3133.jpg", 3, kNone, kPictures},
    {"С помощью какой клавиши можно отпустить текст ниже: ", "1. Caps Lock", "2. Ctrl", "3. Enter", 3, kNone, kTexts},
    {"Как выглядит панель инструментов:", "3151.jpg", "3152.jpg", kEmpty, 1, kNone, kPictures},
};

// 32: word, промежуточный тест
constexpr BankQuestion kTest32[] = {
    {". Что в себя НЕ включает процедура редактирования:", "1. Копирование", "2. Ввод текста", "3. Сохранение документа ", 3, kNone, kTexts},
    {"Где возможно поменять размер шрифта на панели инструментов:", "1. Формат", "2. Вид", "3. Правка", 1, kNone, kTexts},
    {"Что мы можем сделать с помощью этой кнопки ", "1. Цвет заливки", "2. Цвет линии", "3. Цвет шрифта", 3, "3230.jpg", kTexts},
};

// 33: word, итоговый тест
constexpr BankQuestion kTest33[] = {
    {"Что мы можем сделать с помощью этой кнопки  ", "1. Напечатать данную букву", "2. Сделать первую букву заглавной", "3. Просмотреть непечатаемые значки", 3, "3310.jpg", kTexts},
    {"Максимальный размер шрифта:", "1. 100", "2. 947", "3. 1638", 3, kNone, kTexts},
};
// clang-format on

struct BankTest {
    std::uint8_t code;
    // A view of one of the static arrays above, which carries its length with it, so a row added
    // to a table is counted without changing a number elsewhere.
    std::span<const BankQuestion> questions;
};

// A table takes part only through its entry here: the lookup, loading and the picture list all
// start from this array.
constexpr BankTest kTests[] = {
    {11, kTest11}, {12, kTest12}, {13, kTest13}, {21, kTest21}, {22, kTest22},
    {23, kTest23}, {31, kTest31}, {32, kTest32}, {33, kTest33},
};

// LoadTest fills slots 1 to count without a bounds check of its own, so this check at compile time
// is what keeps its index within kSlots when a table grows.
static_assert(std::ranges::all_of(kTests,
                                  [](const BankTest& b) {
                                      return b.questions.size() <= QuestionSlots::kSlots;
                                  }),
              "a test has more questions than there are slots");

// Returns a pointer into the static table, valid for the whole run of the program, or null for an
// unknown code.
const BankTest* FindTest(int code)
{
    // The stored byte is widened to int for the comparison, so the caller's number is not cut
    // down: 267, whose low byte is 11, does not find test 11.
    const auto found = std::ranges::find(kTests, code, &BankTest::code);
    return found == std::end(kTests) ? nullptr : &*found;
}

// Skips the assignment for an empty value instead of clearing the field; a question with two
// answers thus leaves whatever answer3 held before.
void AssignIfGiven(std::string& field, std::string_view value)
{
    if (!value.empty())
        field = value;
}

// Text and the right answer are overwritten for each question, while the other fields are touched
// only when the row gives them.
void WriteQuestion(vopros& slot, const BankQuestion& q)
{
    slot.text = q.text;
    AssignIfGiven(slot.answer1, q.answer1);
    AssignIfGiven(slot.answer2, q.answer2);
    AssignIfGiven(slot.answer3, q.answer3);
    slot.right = q.right;
    // The flag and the name are set together. Nothing here puts haspicture back to 0, so a slot
    // used before keeps its old picture unless it has been cleared.
    if (!q.picture.empty()) {
        slot.haspicture = 1;
        slot.picture = q.picture;
    }
    // Like haspicture, this flag is only ever raised here, so a question with text answers relies
    // on a cleared slot.
    if (q.answers == Answers::Pictures)
        slot.picanswers = 1;
}

} // namespace

bool IsTestCode(int code) { return FindTest(code) != nullptr; }

void LoadTest(test& t, int code)
{
    // The lookup comes before the first write, which is why an unknown code leaves the record as
    // it was.
    const BankTest* bank = FindTest(code);
    if (bank == nullptr)
        throw std::invalid_argument("нет теста с кодом " + std::to_string(code));
    t.code = bank->code;
    // The cast loses nothing with these tables: the longest, test 11, has 7 questions.
    t.count = static_cast<std::uint8_t>(bank->questions.size());
    // Slots are numbered from 1 and slot 0 is not written: the 7 questions of test 11 go to slots
    // 1 to 7.
    int k = 1;
    for (const BankQuestion& q : bank->questions)
        WriteQuestion(t.questions[k++], q);
}

std::set<std::string> PictureFileNames()
{
    std::set<std::string> names;
    for (const BankTest& bank : kTests) {
        for (const BankQuestion& q : bank.questions) {
            // Taken before the test of the answer kind below, because a question with text answers
            // can still have a picture of its own, as the second one of test 22 does.
            if (!q.picture.empty())
                names.emplace(q.picture);
            // Without this step answer texts such as "1. Да" would be listed as picture files.
            if (q.answers != Answers::Pictures)
                continue;
            for (std::string_view answer : {q.answer1, q.answer2, q.answer3}) {
                // A question with two picture answers has an empty third one, which must not enter
                // the set as a name.
                if (!answer.empty())
                    names.emplace(answer);
            }
        }
    }
    return names;
}
