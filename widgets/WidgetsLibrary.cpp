// Shared widgets library.
