// Replaced by the game classes.
