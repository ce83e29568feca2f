#!/usr/bin/python3
"""Validates every JSON document the tests kept against tkstat's schema.

Usage: validate_documents.py SCHEMA MINIMUM FOLDER...

Each FOLDER is searched for *.json (documents a test kept, each must be
one) and *.out.txt (a program's standard output, kept by the end-to-end
tests: those that hold a JSON object are documents). Fails when a document
does not hold to the schema, or when fewer than MINIMUM were found (a
producer that kept nothing would otherwise pass unseen).
"""
import json
import pathlib
import sys

import jsonschema


def documents(folder):
    for path in sorted(pathlib.Path(folder).rglob("*")):
        if path.name.endswith(".json"):
            yield path, json.loads(path.read_text(encoding="utf-8"))
        elif path.name.endswith(".out.txt"):
            text = path.read_text(encoding="utf-8", errors="replace").replace("\r\n", "\n")
            try:
                doc = json.loads(text)
            except ValueError:
                continue  # a run without --json
            if isinstance(doc, dict):
                yield path, doc


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    schema = json.loads(pathlib.Path(argv[1]).read_text(encoding="utf-8"))
    minimum = int(argv[2])
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    count = 0
    failures = 0
    for folder in argv[3:]:
        for path, doc in documents(folder):
            count += 1
            errors = sorted(validator.iter_errors(doc), key=lambda e: list(e.absolute_path))
            for error in errors[:3]:
                failures += 1
                where = "/".join(str(p) for p in error.absolute_path) or "(the document)"
                print(f"FAIL: {path}: {where}: {error.message}", file=sys.stderr)
    print(f"{count} documents checked, {failures} faults")
    if count < minimum:
        print(f"FAIL: only {count} documents, at least {minimum} expected", file=sys.stderr)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
