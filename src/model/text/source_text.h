#pragma once
// Marks a Portuguese source text shown by the interface. It expands to the text
// itself: translation happens when the text is shown (AppTranslations::text).
// The marker lets the translation check (and `xgettext --keyword=N_`) find
// every source text the code uses.
#define N_(s) (s)
