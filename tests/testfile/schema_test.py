#!/usr/bin/env python3
"""The README's example test.json is valid against the JSON Schema beside
the code, and the schema refuses what the reader refuses most often."""
import copy
import json
import re
import sys

import jsonschema

readme, schema_path = sys.argv[1], sys.argv[2]
with open(readme, encoding="utf-8") as f:
    match = re.search(r"<!-- test.json example -->\s*```json\n(.*?)```", f.read(), re.S)
if not match:
    sys.exit("the README has no example between its markers")
example = json.loads(match.group(1))
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
errors = [e.message for e in validator.iter_errors(example)]
if errors:
    sys.exit("the example is not valid:\n" + "\n".join(errors))


def broken(edit):
    test = copy.deepcopy(example)
    edit(test)
    return not validator.is_valid(test)


refusals = {
    "a later format": lambda t: t.update(format="zachet-test/2"),
    "a misspelt field": lambda t: t.update(tilte="x"),
    "a credit over 100": lambda t: t["questions"][1]["answers"][0].update(credit=150),
    "an unknown type": lambda t: t["questions"][1].update(type="essay"),
    "a bad id": lambda t: t["questions"][1].update(id="a b"),
    "a choice of one": lambda t: t["questions"][1].update(answers=t["questions"][1]["answers"][:1]),
}
failed = [name for name, edit in refusals.items() if not broken(edit)]
if failed:
    sys.exit("the schema lets through: " + ", ".join(failed))
print("ok")
