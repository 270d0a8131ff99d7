#!/usr/bin/env bash
# The collector with real accounts, the class folder set up as the README's
# server section says: a teacher, two pupils. After the takeover the pupil
# tries every change (replace by rename in new/, rewrite, sed -i, chmod, rm,
# times set back, a save time in the name two days back) and a classmate
# plants a record for the pupil's entry: none changes cur/ or the journal
# lines already there, and the planted record is refused.
# The teacher's program then shows both entries as the pupil's, at the
# server's times and in their order, unmarked.
#   COLLECT  zachet-collect   DELIVER  e2e_deliver   RESULTS  zachet-results
set -euo pipefail
: "${COLLECT:?}" "${DELIVER:?}" "${RESULTS:?}"
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: needs root to add the teacher's and the pupils' accounts"
    exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

# Names of this run alone: other checkouts may run the same test at once.
tag=zc$$
teacher=${tag}t pupil=${tag}a classmate=${tag}b group=${tag}g
base=$(mktemp -d)
cleanup() {
    for account in "$teacher" "$pupil" "$classmate"; do userdel "$account" 2>/dev/null || true; done
    groupdel "$group" 2>/dev/null || true
    rm -rf "$base"
}
trap cleanup EXIT
groupadd "$group"
useradd -M -N -g nogroup "$teacher"
usermod -aG "$group" "$teacher"
useradd -M -N -g nogroup "$pupil"
useradd -M -N -g nogroup "$classmate"

chmod 0755 "$base"
class=$base/7a
install -d -o root -g root -m 0755 "$class"
install -d -o "$teacher" -g "$group" -m 3773 "$class/tmp" "$class/new"
install -d -o "$teacher" -g "$group" -m 0750 "$class/cur"
as() { local who=$1; shift; setpriv --reuid="$who" --regid=nogroup --init-groups "$@"; }
collect() { as "$teacher" "$COLLECT" --folder "$class" --once 2>>"$base/collector.log"; }
# The pupil's file in new/ readable by the teacher's group only, as the
# quiz delivers it.
deliver() {
    local who=$1 seconds=$2 percent=$3
    as "$who" "$DELIVER" "$class" "$seconds" pc07 13 "$who" 15.01.06 Ученик 12 94 "$percent"
}
new_name() { as "$teacher" ls "$class/new"; }
# The pupil's two files taken over: bytes, rights, owner, time.
snapshot() {
    as "$teacher" sh -c "cd '$class/cur' && sha256sum -- '$entry' '$entry.run' && stat -c '%n %a %U %Y' -- '$entry' '$entry.run'"
}

started=$(date -u +%Y-%m-%dT%H:%M:%S)
deliver "$pupil" 1765815000 40
entry=$(new_name)
as "$pupil" sh -c "printf '%s\n' '{\"format\":\"zachet-testrun/1\",\"entry\":{\"name\":\"$entry\",\"sha256\":\"$(printf x | sha256sum | cut -c1-64)\"}}' >'$class/tmp/r' && mv '$class/tmp/r' '$class/new/$entry.run'"
collect
[[ -z $(new_name) ]] || fail "new/ not emptied: $(new_name)"
journal=$(as "$teacher" cat "$class/cur/journal.jsonl")
[[ $(grep -c '"event":"taken"' <<<"$journal") -eq 2 ]] || fail "not both taken: $journal"
grep -q "\"user\":\"$pupil\",\"name\":\"$entry\"" <<<"$journal" || fail "owner not journalled: $journal"
before=$(snapshot)

# The pupil, after the takeover.
as "$pupil" ls "$class/cur" 2>/dev/null && fail "a pupil lists cur/"
as "$pupil" cat "$class/cur/journal.jsonl" 2>/dev/null && fail "a pupil reads the journal"
for change in "printf 100 >'$class/cur/$entry'" "sed -i s/40/100/ '$class/cur/$entry'" \
    "chmod 000 '$class/cur/$entry'" "rm -f '$class/cur/$entry'" \
    "touch -d '2 days ago' '$class/cur/$entry'" "mv '$class/cur/$entry' '$class/cur/x'"; do
    as "$pupil" sh -c "$change" 2>/dev/null && fail "a pupil could: $change"
done
# Replaced by rename in new/: a second file under the taken name.
as "$pupil" sh -c "cp /dev/null '$class/tmp/x' && printf '15.01.06\r\nУченик\r\n12\r\n94\r\n100\r\n' >'$class/tmp/x' && touch -d '2 days ago' '$class/tmp/x' && mv '$class/tmp/x' '$class/new/$entry'"
# The pupil's clock two days back; a classmate's records planted for the
# pupil's entries (their bytes unknown, so any hash): for the one taken with
# its record, and for the late one.
deliver "$pupil" $((1765815000 - 2 * 86400)) 100
late=$(as "$teacher" ls "$class/new" | grep -v "$entry" || true)
plant() {
    as "$classmate" sh -c "printf '%s\n' '{\"entry\":{\"name\":\"$1\",\"sha256\":\"$(printf y | sha256sum | cut -c1-64)\"}}' >'$class/tmp/p' && mv '$class/tmp/p' '$class/new/$1.run'"
}
plant "$entry"
collect
plant "$late"
collect

[[ $(snapshot) == "$before" ]] ||
    fail "cur/ changed: $(snapshot)"
after=$(as "$teacher" cat "$class/cur/journal.jsonl")
[[ ${after:0:${#journal}} == "$journal" ]] || fail "the journal's earlier lines changed"
added=${after:${#journal}}
grep -q "\"event\":\"refused\",\"uid\":$(id -u "$pupil"),\"user\":\"$pupil\",\"name\":\"$entry\",.*\"reason\":\"имя уже принято\"" <<<"$added" ||
    fail "the replacement was not refused: $added"
grep -q "\"user\":\"$classmate\",\"name\":\"$entry.run\",.*\"reason\":\"имя уже принято\"" <<<"$added" ||
    fail "the record planted over the pupil's was not refused: $added"
grep -q "\"user\":\"$classmate\",\"name\":\"$late.run\",.*\"reason\":\"запись хода сдана не тем пользователем, что сдал результат\"" <<<"$added" ||
    fail "the planted record was not refused: $added"
# Journalled at the server's time, whatever the name says.
late_at=$(grep "\"name\":\"$late\"" <<<"$added" | sed 's/.*"at":"\([^"]*\)".*/\1/')
[[ $late_at > $started ]] || fail "the late entry's time is not the server's: $late_at"
[[ -z $(new_name) ]] || fail "new/ not emptied: $(new_name)"
stat -c '%a %U' "$class/cur/journal.jsonl" | grep -qx "640 $teacher" || fail "journal's rights"

# The teacher's program: the pupil's two entries, the late one second by
# the server's time although its name says it was saved first.
home=$base/teacher-home
install -d -o "$teacher" -m 0700 "$home"
as "$teacher" env HOME="$home" LANG=ru_RU.UTF-8 "$RESULTS" "$class" --csv "$home/class.csv" ||
    fail "the results program could not read the folder"
csv=$(sed $'1s/^\xEF\xBB\xBF//; s/\r$//' "$home/class.csv")
row() { grep "^15\.01\.06;Ученик;12;94;[^;]*;$1;" <<<"$csv" || fail "no $1 % row in: $csv"; }
[[ $(row 40) == *";$pupil;"*"попытка 1 из 2"* ]] || fail "the first entry: $(row 40)"
[[ $(row 100) == *";$pupil;"*"попытка 2 из 2"* ]] || fail "the late entry: $(row 100)"
grep -q "изменено после сдачи\|сдано от имени\|не проверено\|ещё не принято" <<<"$csv" &&
    fail "marks the collector makes needless: $csv"
echo "collector_accounts ok"
