#pragma once
// Publishing a test for the class: the test file, or its pupils' copy
// without the key, written whole into the class's tests folder, where the
// pupils' computers list it (see testrun/testlistwindow.h).
#include <QString>

#include "testfile/test.h"

// The class's tests folder as the pupils' computers find it from the
// classroom settings at `settingsPath`: its tests_folder, or the class
// folder's tests/. Empty when neither is set.
QString ClassTestsFolder(const QString& settingsPath);

// The file name a test is published under: `savedAs`'s own name, or for a
// test never saved one made of its title.
QString PublishedName(const Test& test, const QString& savedAs);

// Writes `test` (or its pupils' copy) into `folder` as `fileName`, replacing
// a file of that name at once; returns its path. For a copy the test with
// its key is kept first in the editor's data folder (KeepPublishedKey), so
// the results program scores the copy's runs whatever the test becomes.
// Throws ETestFileError (Russian, naming the file).
QString PublishTest(const Test& test, bool pupilsCopy, const QString& folder,
                    const QString& fileName);
