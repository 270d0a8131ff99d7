#!/bin/bash
# A class folder with entries delivered from three computers, opened as the
# launcher opens it (ZACHET_CLASS_FOLDER): each row shows its test, computer
# and the account that owns it, each in its own name, so none is marked.
# One more delivery arrives while the window is open.
source "$(dirname "$0")/lib.sh"
: "${DELIVER:?}"

prepare_workdir
folder="$E2E_WORK/class"
mkdir -p "$folder/tmp" "$folder/new"
me=$(id -un)
tool "$DELIVER" "$folder" 1700000100 "pc-01" 13 "$me" 14.11.2023 "Иван" 12 95 80
tool "$DELIVER" "$folder" 1700000200 "Кабинет 2" 23 "$me" 14.11.2023 "Мария" 13 300 100
tool "$DELIVER" "$folder" 1700000300 "pc-03" 33 "$me" 14.11.2023 "Петя" 11 40 9
start_display
start_results_in_class_folder() {
    local saved=$RESULTS
    RESULTS=env
    start_results ZACHET_CLASS_FOLDER="$folder" "$saved"
    RESULTS=$saved
}
start_results_in_class_folder

header=$'Дата;Имя;Возраст;Время, с;Время, мин;Результат, %;Сдано;Тест;Компьютер;Пользователь;Отметки\r\n'
rows="14.11.2023;Иван;12;95;1,58;80;<сдано>;excel, итоговый тест (13);pc-01;$me;"$'\r\n'
rows+="14.11.2023;Мария;13;300;5,00;100;<сдано>;paint, итоговый тест (23);Кабинет 2;$me;"$'\r\n'
rows+="14.11.2023;Петя;11;40;0,67;9;<сдано>;word, итоговый тест (33);pc-03;$me;"$'\r\n'
window=$(wait_window "$(results_title class 3)")
export_csv "$window" "$E2E_WORK/three.csv"
expect_class_csv "$E2E_WORK/three.csv" "$header$rows"

tool "$DELIVER" "$folder" 1700000400 "pc-04" 12 "$me" 14.11.2023 "Ольга" 12 61 60
window=$(wait_window "$(results_title class 4)")
screenshot four >/dev/null
export_csv "$window" "$E2E_WORK/four.csv"
expect_class_csv "$E2E_WORK/four.csv" "$header$rows""14.11.2023;Ольга;12;61;1,02;60;<сдано>;excel, промежуточный тест (12);pc-04;$me;"$'\r\n'
close_window "$window"
expect_exit 0
log "passed"
