"""orvalin: evolutionary-algorithm operators."""
