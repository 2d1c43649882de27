"""Native operators of orvalin; import each module by name, e.g. ``from orvalin.core import spawnfield``."""
