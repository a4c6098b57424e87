// The two notations of the configuration files: the editor's own, and the
// DOS build's, which reads the same files with a few rules of its own.
#pragma once

enum class Grammar { Win32, Dos };
