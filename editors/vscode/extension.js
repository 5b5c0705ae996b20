// Starts `scenario-builder lsp` for the scenario texts. The texts are
// Windows-1252, as the simulator reads them; the server is told so, and
// its columns are then the editor's.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const program = vscode.workspace.getConfiguration('scenarioBuilder').get('path') || 'scenario-builder';
  const server = { command: program, args: ['lsp'] };
  client = new LanguageClient('scenarioBuilder', 'scenario-builder', { run: server, debug: server }, {
    documentSelector: [{ scheme: 'file', language: 'scenario' }],
    initializationOptions: { encoding: 'windows-1252' },
  });
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
