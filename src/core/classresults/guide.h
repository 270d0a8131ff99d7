#pragma once
// The short guide of «Справка ▸ Как читать результаты»: what each column
// and mark means and how the figures are counted. The manual page says the
// same.
#include <QString>

// Plain text, paragraphs apart by an empty line.
QString ResultsGuideText();
