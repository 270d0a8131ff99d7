#pragma once
// The quiz's three windows made as the program makes them, for the widget
// tests and the benchmarks that drive them.
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

#include "vcl/application.h"

// The application object and Form1, Form2 and Form3, hidden. Every error a
// handler reports goes into `errors` instead of a message box, which would
// wait for a user. `settings` replaces the locale's date settings before the
// windows are made.
std::unique_ptr<TApplication> CreateQuizWindows(QStringList& errors,
                                                const std::optional<FormatSettings>& settings = {});

// Ticks exactly the given boxes of Form2 (1-6) and unticks the others.
void TickOnly(const QList<int>& boxes);
// Ticks the subject and level boxes of test `code` (11 to 33) only.
void TickTest(int code);
