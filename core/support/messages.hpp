// Texts several modules share. Each module's file lists its own messages in check order, as
// ORV_MSG(<module>, <text>) for a shared text or a literal of its own.
#pragma once

// "error in <module>: <text>"
#define ORV_MSG(module, text) "error in " #module ": " text

#define ORV_TEXT_PARALLEL \
    "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"
