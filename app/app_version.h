#pragma once
// The program's version as the about box and web requests report it.
inline constexpr char kAppVersion[] = "2.1.21";
inline constexpr int kAppRevision = 1121;
