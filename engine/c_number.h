// atoi, atol and atof as they read in the "C" locale, whatever locale the process has: data
// files always write numbers with a decimal point.
#pragma once

// White space, an optional sign, then as many characters as belong to the number; 0 when
// there is none. Values beyond the type's range give its limit.
long CAtol(const char* text);
int CAtoi(const char* text);
// The same for a decimal or hexadecimal ("0x") floating-point number, "inf" or "nan".
double CAtof(const char* text);
